// The backend tool found and started on Node for Windows, with the real
// stand-in quillvane.exe: the search along PATH, and arguments, program paths
// and working folders that reach the program exactly.
import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { freshEditor, standInCopy, tempDir, useStandIn, windowsOnly, withEnv } from "./support/editor";
import { resolveProgram, runTool } from "../src/backend/runTool";

function folder(...parts: string[]): string {
  const dir = path.join(...parts);
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

test(
  "Windows search: quoted PATH entries, PATHEXT in its order, upper-case names, never the working folder",
  windowsOnly,
  async () => {
    const root = tempDir("search");
    const repo = folder(root, "repo");
    standInCopy(path.join(repo, "quillvane.exe"));
    const installed = folder(root, "Program Files", "QuillVane");
    standInCopy(path.join(installed, "QUILLVANE.EXE"));
    // A .com file is a program like an .exe; PATHEXT says which comes first.
    const both = folder(root, "both");
    standInCopy(path.join(both, "quillvane.com"));
    standInCopy(path.join(both, "QuillVane.Exe"));
    const cases: { name: string; PATH: string; PATHEXT?: string; found?: string }[] = [
      { name: "empty, '.' and relative entries", PATH: ";.;repo;.\\repo" },
      { name: "no entry at all", PATH: "" },
      {
        name: "a quoted entry with a blank, the file in upper case",
        PATH: `.;"${installed}"`,
        found: path.join(installed, "quillvane.exe"),
      },
      {
        name: "an unquoted entry in another case",
        PATH: `${installed.toUpperCase()};${repo}`,
        found: path.join(installed.toUpperCase(), "quillvane.exe"),
      },
      { name: "PATHEXT in upper case", PATH: both, PATHEXT: ".EXE;.COM", found: path.join(both, "quillvane.exe") },
      { name: "PATHEXT in the other order", PATH: both, PATHEXT: ".com;.exe", found: path.join(both, "quillvane.com") },
      { name: "PATHEXT without .exe", PATH: installed, PATHEXT: ".COM" },
    ];
    const cwd = process.cwd();
    process.chdir(repo);
    try {
      for (const c of cases) {
        freshEditor();
        const calls = useStandIn();
        const restore = withEnv({ PATH: c.PATH, PATHEXT: c.PATHEXT });
        try {
          assert.strictEqual(resolveProgram("quillvane"), c.found, c.name);
          const result = await runTool("quillvane", ["info"], { cwd: repo });
          if (c.found === undefined) {
            assert.strictEqual(result.error?.message, "spawn quillvane: not found on PATH", c.name);
            assert.deepStrictEqual(calls(), [], `${c.name}: the working folder's program ran`);
          } else {
            assert.deepStrictEqual([result.status, result.error], [0, undefined], c.name);
            assert.match(result.stdout, /^Device: /m, c.name);
            assert.deepStrictEqual(calls(), [{ argv: ["info"], cwd: repo }], c.name);
          }
        } finally {
          restore();
        }
      }
    } finally {
      process.chdir(cwd);
    }
  },
);

test("Windows: arguments, program path and working folder reach the program exactly", windowsOnly, async () => {
  const root = tempDir("args");
  // Blanks, the shell's specials and text beyond ASCII in both paths.
  const tool = standInCopy(path.join(root, "Prögram & (x86) 100%", "quillvane.exe"));
  const cwd = folder(root, "Wörk 日本 ^ (1) & 50%");
  freshEditor();
  const calls = useStandIn();
  const args = [
    "slice",
    "with blank",
    'say "hi"',
    '"',
    "",
    "trailing\\",
    'back\\"slash',
    "C:\\a b\\",
    "a&b|c<d>e^f",
    "%PATH%",
    "100%",
    "!x!",
    "tab\there",
    "Grüße, 世界 ✓",
    "--budget",
    "1200",
  ];
  const result = await runTool(tool, args, { cwd });
  assert.deepStrictEqual([result.status, result.error], [0, undefined]);
  assert.match(result.stdout, /Final Sliced Prompt Tokens: 842/);
  assert.deepStrictEqual(calls(), [{ argv: args, cwd }]);
});
