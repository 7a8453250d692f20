// The MCP registration's file work on Node for Windows, where the rest of
// mcpRegistration.test.ts runs too: paths that name the workspace in another
// case, and a client file that another process holds open.
import * as assert from "assert";
import { spawn } from "child_process";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { channel, fake, freshEditor, openWorkspace, tempDir, useStandIn, windowsOnly } from "./support/editor";
import { autoConfigureAIEnvironments } from "../src/mcp/registration";

// A workspace's file names the program by its bare name.
const workspaceFile =
  '{\n  "mcpServers": {\n    "quillvane": {\n      "command": "quillvane",\n      "args": [\n        "mcp"\n      ]\n    }\n  }\n}';

function setUp() {
  const home = freshEditor();
  useStandIn("mcp-handshake");
  delete process.env.USERPROFILE;
  process.env.APPDATA = path.join(home, "AppData", "Roaming");
  fake.workspace.workspaceFolders = undefined;
  return { home, output: channel() };
}

// The same path with the drive letter and the folder names in the other case.
function otherCase(file: string): string {
  return file.replace(/[a-z]/gi, (c) => (c === c.toUpperCase() ? c.toLowerCase() : c.toUpperCase()));
}

test("Windows: a workspace root named in another case than on disk", windowsOnly, async () => {
  const { output } = setUp();
  const onDisk = path.join(tempDir("ws"), "My Repo");
  fs.mkdirSync(path.join(onDisk, ".Cursor"), { recursive: true });
  fs.mkdirSync(path.join(onDisk, ".VSCode"));
  fs.writeFileSync(path.join(onDisk, ".VSCode", "MCP.json"), '{"servers": {}}');
  const root = otherCase(onDisk);
  assert.notStrictEqual(root, onDisk);
  openWorkspace(root);

  await autoConfigureAIEnvironments(output);
  assert.deepStrictEqual(output.lines, [
    `[QuillVane] Auto-registered MCP server in: ${path.join(root, ".cursor", "mcp.json")}`,
    `[QuillVane] Auto-registered MCP server in: ${path.join(root, ".vscode", "mcp.json")}`,
  ]);
  assert.deepStrictEqual(fs.readdirSync(path.join(onDisk, ".Cursor")), ["mcp.json"]);
  assert.strictEqual(fs.readFileSync(path.join(onDisk, ".Cursor", "mcp.json"), "utf8"), workspaceFile);
  assert.deepStrictEqual(fs.readdirSync(path.join(onDisk, ".VSCode")), ["MCP.json"], "the file is replaced, not added");
  assert.match(fs.readFileSync(path.join(onDisk, ".VSCode", "MCP.json"), "utf8"), /"type": "stdio"/);
});

test("Windows: a client file another process holds open is skipped and left whole", windowsOnly, async () => {
  const { home, output } = setUp();
  const file = path.join(home, ".cursor", "mcp.json");
  const original = '{"mcpServers": {"git": {"command": "git-mcp"}}}';
  fs.mkdirSync(path.dirname(file));
  fs.writeFileSync(file, original);
  const holder = spawn(
    process.execPath,
    ["-e", `require("fs").openSync(${JSON.stringify(file)}, "r"); console.log("open"); setInterval(() => {}, 1000);`],
    { stdio: ["ignore", "pipe", "inherit"] },
  );
  try {
    await new Promise((resolve, reject) => {
      holder.stdout.once("data", resolve);
      holder.once("exit", (code) => reject(new Error(`the holder ended with ${String(code)}`)));
    });
    await autoConfigureAIEnvironments(output);
  } finally {
    holder.kill();
  }
  assert.strictEqual(output.lines.length, 1);
  assert.match(output.lines[0], /^\[QuillVane\] Skipping .*: EPERM: operation not permitted, rename /);
  assert.ok(output.lines[0].startsWith(`[QuillVane] Skipping ${file}: `), output.lines[0]);
  assert.strictEqual(fs.readFileSync(file, "utf8"), original);
  assert.deepStrictEqual(fs.readdirSync(path.dirname(file)), ["mcp.json"], "no temporary file left");
});
