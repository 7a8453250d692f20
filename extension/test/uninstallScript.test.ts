// The uninstall script the editor runs once the extension is gone: the
// bundle itself, as its own process with this Node, in a folder not its own.
import * as assert from "assert";
import { spawnSync } from "child_process";
import * as fs from "fs";
import * as os from "os";
import * as path from "path";
import { test } from "node:test";
import {
  channel,
  extensionRoot,
  fake,
  freshEditor,
  openWorkspace,
  standInCopy,
  tempDir,
  useStandIn,
} from "./support/editor";
import { registrationLockPath, registrationRecordPath } from "../src/mcp/core/recordLocation";
import { autoConfigureAIEnvironments } from "../src/mcp/registration";

const script = path.join(extensionRoot, "out", "uninstall.js");
const windows = process.platform === "win32";

// What the editor gives the script: the user's environment, another working
// folder. Returns the script's exit status and output.
function runUninstall(): { status: number | null; stdout: string; stderr: string } {
  const ran = spawnSync(process.execPath, [script], {
    cwd: tempDir("editor-cwd"),
    env: process.env,
    encoding: "utf8",
    timeout: 10_000,
    windowsHide: true,
  });
  return { status: ran.status, stdout: ran.stdout, stderr: ran.stderr };
}

// The user's home, with Claude Desktop (on Windows both its classic file and a
// packaged install's), Cursor and a workspace, each holding something of the
// user's own.
function setUp() {
  const home = freshEditor();
  useStandIn("mcp-handshake");
  const root = tempDir("ws");
  openWorkspace(root);
  const files: Record<string, string> = {};
  if (windows) {
    delete process.env.HOME;
    process.env.USERPROFILE = home;
    process.env.APPDATA = path.join(home, "AppData", "Roaming");
    process.env.LOCALAPPDATA = path.join(home, "AppData", "Local");
    files.claude = path.join(process.env.APPDATA, "Claude", "claude_desktop_config.json");
    files.claudePackage = path.join(
      process.env.LOCALAPPDATA,
      "Packages",
      "Claude_pzs8sxrjxfjjc",
      "LocalCache",
      "Roaming",
      "Claude",
      "claude_desktop_config.json",
    );
  } else {
    delete process.env.USERPROFILE;
    files.claude = path.join(home, ".config", "Claude", "claude_desktop_config.json");
  }
  files.userCursor = path.join(home, ".cursor", "mcp.json");
  files.workspaceEditor = path.join(root, ".vscode", "mcp.json");
  files.workspaceCursor = path.join(root, ".cursor", "mcp.json");
  for (const file of Object.values(files)) fs.mkdirSync(path.dirname(file), { recursive: true });
  return { home, root, files };
}

test("the uninstall script takes back what the passes wrote, and nothing else", async () => {
  const { files } = setUp();
  const claudeText = '{"globalShortcut": "Alt+Space", "mcpServers": {"files": {"command": "npx"}}, "theme": "dark"}';
  fs.writeFileSync(files.claude, claudeText);
  if (files.claudePackage) fs.writeFileSync(files.claudePackage, '{"mcpServers": {}}');
  // The user's own entry, written before we looked: ours to leave alone.
  const usersOwn = '{"mcpServers": {"quillvane": {"command": "quillvane", "args": ["mcp"]}}}';
  fs.writeFileSync(files.workspaceCursor, usersOwn);

  await autoConfigureAIEnvironments(channel(), true);
  assert.ok(fs.existsSync(files.userCursor) && fs.existsSync(files.workspaceEditor));

  const ran = runUninstall();
  assert.strictEqual(ran.status, 0, ran.stderr);
  assert.strictEqual(ran.stderr, "");
  assert.ok(!fs.existsSync(files.userCursor), "a file we created is deleted");
  assert.ok(!fs.existsSync(files.workspaceEditor), "a file we created is deleted");
  assert.deepStrictEqual(fs.readdirSync(path.dirname(files.userCursor)), [], "its folder stays, empty");
  assert.strictEqual(
    fs.readFileSync(files.claude, "utf8"),
    '{\n  "globalShortcut": "Alt+Space",\n  "mcpServers": {\n    "files": {\n      "command": "npx"\n    }\n  },\n  "theme": "dark"\n}',
  );
  if (files.claudePackage) assert.strictEqual(fs.readFileSync(files.claudePackage, "utf8"), '{\n  "mcpServers": {}\n}');
  assert.strictEqual(fs.readFileSync(files.workspaceCursor, "utf8"), usersOwn);
  const record = registrationRecordPath({ platform: process.platform, env: process.env }) ?? "";
  assert.deepStrictEqual(JSON.parse(fs.readFileSync(record, "utf8")), { registrations: [], seen: {} });

  // Run again (the editor may): nothing left to do, nothing goes wrong.
  const again = runUninstall();
  assert.deepStrictEqual([again.status, again.stdout, again.stderr], [0, "", ""]);
});

test("while a window holds the registration lock, the script waits its 3 seconds, then removes nothing and says so", async () => {
  const { files } = setUp();
  await autoConfigureAIEnvironments(channel(), true);
  const record = registrationRecordPath({ platform: process.platform, env: process.env }) ?? "";
  const recorded = fs.readFileSync(record, "utf8");
  const lock = registrationLockPath(record);
  fs.mkdirSync(lock);
  fs.writeFileSync(
    path.join(lock, "owner.json"),
    JSON.stringify({ pid: process.pid, host: os.hostname(), token: "t" }),
  );
  const ran = runUninstall();
  assert.deepStrictEqual(
    [ran.status, ran.stdout, ran.stderr],
    [
      0,
      "[QuillVane] Removed no MCP registration: another editor window held the registration lock for 3 seconds.\n",
      "",
    ],
  );
  assert.ok(fs.existsSync(files.userCursor), "our entry is left");
  assert.strictEqual(fs.readFileSync(record, "utf8"), recorded);
  fs.rmSync(lock, { recursive: true });
});

test("entries that followed the program when it moved are taken back too", async () => {
  const { files } = setUp();
  const programName = windows ? "quillvane.exe" : "quillvane";
  fake.settings.user["quillvane.binaryPath"] = standInCopy(path.join(tempDir("before"), programName));
  fs.writeFileSync(files.claude, '{"mcpServers": {"files": {"command": "npx"}}}');
  await autoConfigureAIEnvironments(channel(), true);
  const moved = standInCopy(path.join(tempDir("moved"), programName));
  fake.settings.user["quillvane.binaryPath"] = moved;
  const output = channel();
  await autoConfigureAIEnvironments(output, true);
  assert.ok(output.lines.includes(`[QuillVane] Updated MCP server in: ${files.claude}`), output.lines.join("\n"));
  assert.ok(fs.readFileSync(files.userCursor, "utf8").includes(JSON.stringify(moved)), "the entry followed");

  const ran = runUninstall();
  assert.deepStrictEqual([ran.status, ran.stderr], [0, ""]);
  assert.ok(!fs.existsSync(files.userCursor), "a file we created is deleted");
  assert.ok(!fs.existsSync(files.workspaceEditor), "a file we created is deleted");
  assert.strictEqual(
    fs.readFileSync(files.claude, "utf8"),
    '{\n  "mcpServers": {\n    "files": {\n      "command": "npx"\n    }\n  }\n}',
  );
});

test("the uninstall script ends well on a record it cannot read, and on no record at all", () => {
  setUp();
  const record = registrationRecordPath({ platform: process.platform, env: process.env }) ?? "";
  const none = runUninstall();
  assert.deepStrictEqual([none.status, none.stderr], [0, ""]);
  assert.ok(!fs.existsSync(record), "no record is made");

  fs.mkdirSync(path.dirname(record), { recursive: true });
  fs.writeFileSync(record, "\u0000 not JSON");
  const ran = runUninstall();
  assert.deepStrictEqual([ran.status, ran.stderr], [0, ""]);
  assert.strictEqual(fs.readFileSync(`${record}.bad`, "utf8"), "\u0000 not JSON");

  // A file where the record's folder should be: nothing can be read or moved
  // aside (POSIX says so; Windows finds no record there), and the script
  // still ends well.
  fs.rmSync(path.dirname(record), { recursive: true });
  fs.writeFileSync(path.dirname(record), "");
  const odd = runUninstall();
  assert.deepStrictEqual([odd.status, odd.stderr], [0, ""]);
  fake.reset();
});
