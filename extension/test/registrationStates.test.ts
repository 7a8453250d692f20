import * as assert from "assert";
import { execFileSync } from "child_process";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { channel, freshEditor, standIn, tempDir, useStandIn } from "./support/editor";
import { mcpCandidates } from "../src/mcp/core/candidates";
import { registrationRecordPath } from "../src/mcp/core/recordLocation";
import { autoConfigureAIEnvironments } from "../src/mcp/registration";
import { RegistrationReader } from "../src/mcp/registrationStates";

function write(file: string, text: string | Buffer): string {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, text);
  return file;
}

function setUp(root?: string) {
  const home = freshEditor();
  delete process.env.USERPROFILE;
  const record = registrationRecordPath({ platform: process.platform, env: process.env });
  assert.ok(record);
  const candidates = () =>
    mcpCandidates({
      platform: process.platform,
      env: process.env,
      workspaceRoot: root,
      packages: [],
      program: standIn,
    });
  const reader = new RegistrationReader();
  const states = async () => {
    const { rows, inWorkspaceFile } = await reader.read(candidates(), record);
    return { rows: rows.map((r) => [r.name, r.path, r.state]), inWorkspaceFile };
  };
  const recordEntry = (file: string, more: object = {}) =>
    write(
      record,
      JSON.stringify({
        registrations: [
          {
            file: fs.realpathSync(file),
            format: "json",
            serversKey: "mcpServers",
            name: "quillvane",
            value: { command: standIn, args: ["mcp"] },
            createdFile: false,
            createdServers: true,
            ...more,
          },
        ],
      }),
    );
  return { home, states, recordEntry };
}

const ours = JSON.stringify({ mcpServers: { quillvane: { command: standIn, args: ["mcp"] } } }, null, 2);

test("a row per client whose folder is present, in the table's order, with the pass's reasons", async () => {
  const root = tempDir("ws");
  const { home, states, recordEntry } = setUp(root);
  const cursor = write(path.join(home, ".cursor", "mcp.json"), ours);
  recordEntry(cursor);
  const gemini = write(path.join(home, ".gemini", "settings.json"), Buffer.from([0x7b, 0xff, 0x7d]));
  const windsurf = path.join(home, ".codeium", "windsurf", "mcp_config.json");
  fs.mkdirSync(windsurf, { recursive: true });
  const lmStudio = path.join(home, ".lmstudio", "mcp.json");
  fs.mkdirSync(path.dirname(lmStudio));
  // The editor reads comments here; the pass cannot take the file.
  const vscodeFile = write(path.join(root, ".vscode", "mcp.json"), '{"servers": {"quillvane": {}}, // ours\n}');
  const { rows, inWorkspaceFile } = await states();
  assert.deepStrictEqual(rows, [
    ["Cursor", cursor, "Registered"],
    ["VS Code (workspace)", vscodeFile, `Skipped: ${jsonError('{"servers": {"quillvane": {}}, // ours\n}')}`],
    ["Gemini CLI", gemini, `Skipped: read ${fs.realpathSync(gemini)}: not valid UTF-8`],
    ["Windsurf", windsurf, "Skipped: not a regular file"],
    ["LM Studio", lmStudio, "Not registered"],
  ]);
  assert.strictEqual(inWorkspaceFile, true);
  // Reading wrote nothing: no file of LM Studio's, the record as it was.
  assert.strictEqual(fs.existsSync(lmStudio), false);
});

test(
  "a link out of the workspace and a FIFO are skipped with the pass's reasons, without blocking",
  { skip: process.platform === "win32" && "symbolic links and FIFOs, which Wine cannot make" },
  async () => {
    const root = tempDir("ws");
    const { home, states } = setUp(root);
    const outside = write(path.join(home, "elsewhere.json"), "{}");
    fs.mkdirSync(path.join(root, ".cursor"));
    fs.symlinkSync(outside, path.join(root, ".cursor", "mcp.json"));
    const fifo = path.join(home, ".gemini", "settings.json");
    fs.mkdirSync(path.dirname(fifo));
    execFileSync("mkfifo", [fifo]);
    assert.deepStrictEqual((await states()).rows, [
      ["Cursor (workspace)", path.join(root, ".cursor", "mcp.json"), "Skipped: links outside the workspace"],
      ["Gemini CLI", fifo, "Skipped: not a regular file"],
    ]);
  },
);

test("a file unchanged since the last read is not read again; a changed one or a new record is", async () => {
  const { home, states, recordEntry } = setUp();
  const file = write(path.join(home, ".cursor", "mcp.json"), '{"mcpServers": {"quillvane": {"command": "uvx"}}}');
  // Whole seconds, which every file system keeps as set.
  const time = new Date(Math.floor(Date.now() / 1000) * 1000 - 60_000);
  fs.utimesSync(file, time, time);
  const { size } = fs.statSync(file);
  assert.deepStrictEqual((await states()).rows, [["Cursor", file, "Registered by you"]]);

  // Same size, same inode, same times: taken as the file read before.
  fs.writeFileSync(file, '{"mcpServers": {"quillvane": null, "x": 1234567}}');
  fs.utimesSync(file, time, time);
  assert.strictEqual(fs.statSync(file).size, size, "the same size");
  assert.deepStrictEqual((await states()).rows, [["Cursor", file, "Registered by you"]]);

  fs.utimesSync(file, time, new Date(time.getTime() + 2000));
  assert.deepStrictEqual((await states()).rows, [["Cursor", file, "Not registered"]]);

  recordEntry(file, { removedByUser: true });
  assert.deepStrictEqual((await states()).rows, [["Cursor", file, "Removed by you"]]);
});

test("after a start-up pass: Registered; removed by hand: Not registered, then Removed by you once a pass has seen it", async () => {
  const { home, states } = setUp();
  useStandIn("mcp-handshake");
  const output = channel();
  const file = path.join(home, ".cursor", "mcp.json");
  fs.mkdirSync(path.dirname(file));
  assert.deepStrictEqual((await states()).rows, [["Cursor", file, "Not registered"]]);
  await autoConfigureAIEnvironments(output, true);
  assert.deepStrictEqual((await states()).rows, [["Cursor", file, "Registered"]]);
  fs.writeFileSync(file, '{"mcpServers": {}}');
  assert.deepStrictEqual((await states()).rows, [["Cursor", file, "Not registered"]]);
  await autoConfigureAIEnvironments(output, true);
  assert.deepStrictEqual((await states()).rows, [["Cursor", file, "Removed by you"]]);
});

function jsonError(text: string): string {
  try {
    JSON.parse(text);
  } catch (error) {
    return (error as Error).message;
  }
  return "";
}
