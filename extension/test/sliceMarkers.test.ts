import * as assert from "assert";
import { test } from "node:test";
import { sliceCounts } from "../src/core/sliceMarkers";

test("slice counts: markers, fallbacks and what counts as a count", () => {
  const cases: { name: string; output: string; tokens: string; nodes: string }[] = [
    {
      name: "both first choices",
      output: "ctx\nFinal Sliced Prompt Tokens: 842\nSelected Nodes: 17\n",
      tokens: "842",
      nodes: "17",
    },
    {
      name: "the specific marker wins wherever it stands",
      output: "Tokens: 5\nNodes: 1\nFinal Sliced Prompt Tokens: 900\nSelected Nodes: 4",
      tokens: "900",
      nodes: "4",
    },
    {
      name: "lower case, count on a later line",
      output: "final sliced prompt tokens:\n77\nselected nodes:\n\n  42\n",
      tokens: "77",
      nodes: "42",
    },
    { name: "CRLF and tabs are whitespace too", output: "Tokens:\r\n\t 12\r\nNodes:\r\n3", tokens: "12", nodes: "3" },
    { name: "no whitespace at all", output: "Tokens:12 Nodes:3", tokens: "12", nodes: "3" },
    { name: "fallback inside a longer label", output: "Prompt Tokens: 512\nGraph Nodes: 9", tokens: "512", nodes: "9" },
    { name: "no markers", output: "def f():\n    return 1\n", tokens: "<1,200", nodes: "AST" },
    {
      name: "thousands separator stops the count",
      output: "Final Sliced Prompt Tokens: 1,150\nSelected Nodes: 2,001",
      tokens: "1",
      nodes: "2",
    },
    {
      name: "an occurrence without a count is passed over",
      output: "Tokens: many\nTokens: 7\nNodes: -\nNodes: 8",
      tokens: "7",
      nodes: "8",
    },
    {
      name: "first choice without a count anywhere: fallback",
      output: "Final Sliced Prompt Tokens: n/a\nTokens: 5\nSelected Nodes:\nNodes: 6",
      tokens: "5",
      nodes: "6",
    },
    { name: "digits 0-9 only", output: "Tokens: \u0663\u0664\nNodes: \uff15", tokens: "<1,200", nodes: "AST" },
    {
      name: "a long run of digits is taken whole",
      output: "Tokens: 000123456789012345678901234567890",
      tokens: "000123456789012345678901234567890",
      nodes: "AST",
    },
  ];
  for (const c of cases) {
    assert.deepStrictEqual(sliceCounts(c.output), { tokens: c.tokens, nodes: c.nodes }, c.name);
  }
});
