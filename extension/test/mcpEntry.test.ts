import * as assert from "assert";
import { test } from "node:test";
import { addServerEntry } from "../src/mcp/core/mcpEntry";
import type { EntryEdit } from "../src/mcp/core/entryEdit";

const entry = { command: "quillvane", args: ["mcp"] };
const add = (text: string | undefined, key = "mcpServers"): EntryEdit => addServerEntry(text, key, "quillvane", entry);
const added = (text: string | undefined, key = "mcpServers"): string => {
  const edit = add(text, key);
  assert.strictEqual(edit.kind, "add", `expected a write for ${text}`);
  return (edit as { text: string }).text;
};
const parseError = (text: string): string => {
  try {
    JSON.parse(text);
  } catch (error) {
    return (error as Error).message;
  }
  throw new Error("expected a parse error");
};

test("new file: one object, two-space indentation, no final line break", () => {
  assert.strictEqual(
    added(undefined),
    '{\n  "mcpServers": {\n    "quillvane": {\n      "command": "quillvane",\n      "args": [\n        "mcp"\n      ]\n    }\n  }\n}',
  );
  const editorEntry = { type: "stdio", command: "quillvane", args: ["mcp"] };
  assert.strictEqual(
    (addServerEntry(undefined, "servers", "quillvane", editorEntry) as { text: string }).text,
    '{\n  "servers": {\n    "quillvane": {\n      "type": "stdio",\n      "command": "quillvane",\n      "args": [\n        "mcp"\n      ]\n    }\n  }\n}',
  );
});

test("other servers and keys keep their values and places; ours goes last", () => {
  const before = '{"theme":"dark","mcpServers":{"git":{"command":"git-mcp","args":[]},"fs":{"env":{}}},"zoom":1.50}';
  assert.strictEqual(
    added(before),
    [
      "{",
      '  "theme": "dark",',
      '  "mcpServers": {',
      '    "git": {',
      '      "command": "git-mcp",',
      '      "args": []',
      "    },",
      '    "fs": {',
      '      "env": {}',
      "    },",
      '    "quillvane": {',
      '      "command": "quillvane",',
      '      "args": [',
      '        "mcp"',
      "      ]",
      "    }",
      "  },",
      '  "zoom": 1.50',
      "}",
    ].join("\n"),
  );
});

test("missing mcpServers is added after the existing keys", () => {
  assert.match(added('{"b":1,"a":2}'), /^\{\n {2}"b": 1,\n {2}"a": 2,\n {2}"mcpServers": \{\n {4}"quillvane"/);
});

test("keys keep their order when they look like integers; numbers stay as written", () => {
  const text = added('{"10":1,"2":12345678901234567890,"b":1e400,"1":[1.0,-0,1E+2,0.1e-7]}');
  assert.strictEqual(
    text,
    '{\n  "10": 1,\n  "2": 12345678901234567890,\n  "b": 1e400,\n  "1": [\n    1.0,\n    -0,\n    1E+2,\n    0.1e-7\n  ],\n  "mcpServers": {\n    "quillvane": {\n      "command": "quillvane",\n      "args": [\n        "mcp"\n      ]\n    }\n  }\n}',
  );
});

test("strings carry only the escapes JSON needs; non-ASCII stands as is", () => {
  const text = added(
    '{"n\\u00e4me":"caf\\u00e9 \\ud83c\\udf89 \\/ \\"q\\" \\\\ \\u0001 \\ud800 日本","mcpServers":{}}',
  );
  assert.ok(
    text.startsWith('{\n  "näme": "café 🎉 / \\"q\\" \\\\ \\u0001 \\ud800 日本",\n  "mcpServers": {\n    "quillvane"'),
    text,
  );
});

test("already registered, whatever the value: nothing to write", () => {
  for (const value of ['{"command":"other"}', "{}", "[]", '"x"', "1", "true", "-1"]) {
    assert.deepStrictEqual(add(`{"mcpServers":{"quillvane":${value}}}`), { kind: "present" }, value);
  }
  assert.deepStrictEqual(add('{"servers":{"quillvane":{}}}', "servers"), { kind: "present" });
});

test("a null, false, 0 or empty value counts as absent and is replaced in its place", () => {
  for (const value of ["null", "false", "0", "0.0", '""']) {
    assert.strictEqual(
      added(`{"mcpServers":{"quillvane":${value},"z":1}}`),
      '{\n  "mcpServers": {\n    "quillvane": {\n      "command": "quillvane",\n      "args": [\n        "mcp"\n      ]\n    },\n    "z": 1\n  }\n}',
      `quillvane ${value}`,
    );
    assert.match(
      added(`{"mcpServers":${value},"z":1}`),
      /^\{\n {2}"mcpServers": \{\n {4}"quillvane": \{/,
      `mcpServers ${value}`,
    );
  }
});

test("only the mcpServers key counts in a client file, only servers in the editor's", () => {
  assert.deepStrictEqual(JSON.parse(added('{"servers":{"quillvane":{}}}')), {
    servers: { quillvane: {} },
    mcpServers: { quillvane: entry },
  });
  assert.match(
    added('{"mcpServers":{"quillvane":{}}}', "servers"),
    /"servers": \{\n {4}"quillvane": \{\n {6}"command"/,
  );
});

test("duplicate keys: the last one counts, as for JSON.parse", () => {
  assert.deepStrictEqual(add('{"mcpServers":{"quillvane":null,"quillvane":{}}}'), { kind: "present" });
  const written = JSON.parse(added('{"mcpServers":{"quillvane":{},"quillvane":null}}')) as {
    mcpServers: { quillvane: { command: string } };
  };
  assert.strictEqual(written.mcpServers.quillvane.command, "quillvane");
});

test("files that cannot take the entry are refused with a reason", () => {
  const cases: [string, string][] = [
    ["\ufeff{}", parseError("\ufeff{}")],
    ['{\n  // servers\n  "mcpServers": {}\n}', parseError('{\n  // servers\n  "mcpServers": {}\n}')],
    ['{"mcpServers": {},}', parseError('{"mcpServers": {},}')],
    ["", parseError("")],
    ["[]", "the document is not a JSON object"],
    ['"text"', "the document is not a JSON object"],
    ["3", "the document is not a JSON object"],
    ["null", "the document is not a JSON object"],
    ['{"mcpServers":[]}', '"mcpServers" is not a JSON object'],
    ['{"mcpServers":"x"}', '"mcpServers" is not a JSON object'],
    ['{"mcpServers":2}', '"mcpServers" is not a JSON object'],
    ['{"mcpServers":true}', '"mcpServers" is not a JSON object'],
  ];
  for (const [text, reason] of cases)
    assert.deepStrictEqual(add(text), { kind: "unusable", reason }, JSON.stringify(text));
});

test("values deep in the file are laid out as at the top, whatever the file's own layout", () => {
  const deep = '{"p":{"q":{"10":1.0,"2":[1e400,{},[],"\\/caf\\u00e9 \\u0001"],"r":{"s":[[]]}}}}';
  const expected = [
    "{",
    '  "p": {',
    '    "q": {',
    '      "10": 1.0,',
    '      "2": [',
    "        1e400,",
    "        {},",
    "        [],",
    '        "/café \\u0001"',
    "      ],",
    '      "r": {',
    '        "s": [',
    "          []",
    "        ]",
    "      }",
    "    }",
    "  },",
    '  "mcpServers": {',
  ].join("\n");
  // The expected text itself, before our entry, in other layouts.
  const laidOut = expected.slice(0, expected.lastIndexOf(",")) + "\n}";
  const layouts = [
    deep,
    deep.replace(/([,:])/g, "$1 "),
    laidOut,
    laidOut.replace(/\n/g, "\r\n"),
    laidOut.replace(/ {2}/g, "\t"),
    laidOut.replace(/ {2}/g, "    "),
  ];
  for (const layout of layouts) {
    assert.ok(added(layout).startsWith(expected + "\n"), layout);
  }
});

test("a large file in any layout comes out as JSON.stringify lays it out, our entry last", () => {
  const projects: Record<string, unknown> = {};
  for (let i = 0; i < 300; i++) {
    projects[`/home/u/src/p${i}`] = {
      history: Array.from({ length: 5 }, (_, k) => ({ display: `fix "${k}" \\ in ünïcode ✓`, pastedContents: {} })),
      mcpServers: i % 2 ? {} : { [`s${i}`]: { command: "node", args: ["a.js"], env: { TOKEN: "x" } } },
      lastCost: i / 7,
      flags: [true, false, null],
    };
  }
  const document = { numStartups: 3, projects, mcpServers: { other: { command: "x", args: [] } } };
  const expected = JSON.stringify({ ...document, mcpServers: { ...document.mcpServers, quillvane: entry } }, null, 2);
  const layouts = {
    "already laid out": JSON.stringify(document, null, 2),
    "with a final line break": JSON.stringify(document, null, 2) + "\n",
    minified: JSON.stringify(document),
    "four blanks": JSON.stringify(document, null, 4),
    tabs: JSON.stringify(document, null, "\t"),
    "Windows line ends": JSON.stringify(document, null, 2).replace(/\n/g, "\r\n"),
  };
  for (const [name, text] of Object.entries(layouts)) assert.strictEqual(added(text), expected, name);
});
