import * as assert from "assert";
import { test } from "node:test";
import { extractPatch } from "../src/core/patch";

test("patch: from the first '--- a/' to the end, when '+++ b/' follows", () => {
  const diff = "--- a/x.py\n+++ b/x.py\n@@ -1 +1 @@\n-a\n+b\n";
  const cases: { name: string; output: string; patch: string | undefined }[] = [
    { name: "note before the patch", output: "Thinking...\n" + diff, patch: diff },
    { name: "text after the patch is kept", output: diff + "Applied; 1 file.\n", patch: diff + "Applied; 1 file.\n" },
    { name: "no '+++ b/' after it", output: "see --- a/x.py\nnothing else", patch: undefined },
    { name: "'+++ b/' only before it", output: "+++ b/x\n--- a/x\n", patch: undefined },
    { name: "case matters", output: "--- A/x\n+++ B/x\n", patch: undefined },
    { name: "anywhere in a line", output: "diff: --- a/x\n+++ b/x", patch: "--- a/x\n+++ b/x" },
    { name: "the first of several", output: "--- a/1\n--- a/2\n+++ b/2\n", patch: "--- a/1\n--- a/2\n+++ b/2\n" },
    { name: "empty output", output: "", patch: undefined },
  ];
  for (const c of cases) assert.strictEqual(extractPatch(c.output), c.patch, c.name);
});
