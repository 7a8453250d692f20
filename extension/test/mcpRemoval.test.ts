// The record of what the registration pass wrote, and taking exactly that back:
// through the real pass and the real removal, on real files.
import * as assert from "assert";
import { execFileSync } from "child_process";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import {
  channel,
  chattr,
  fake,
  freshEditor,
  messages,
  openWorkspace,
  standIn,
  tempDir,
  useStandIn,
} from "./support/editor";
import { registrationLockPath, registrationRecordPath } from "../src/mcp/core/recordLocation";
import { autoConfigureAIEnvironments, openRegistrationRecord } from "../src/mcp/registration";
import { removeRegistrations } from "../src/mcp/removal";
import { removeMCPRegistration } from "../src/mcp/removalCommand";
import type { Registration } from "../src/mcp/registrationRecord";

// Our entry in the user's own files, which name the program by its path.
const stdio = { command: standIn, args: ["mcp"] };
const ours = `"quillvane": {\n      "command": ${JSON.stringify(standIn)},\n      "args": [\n        "mcp"\n      ]\n    }`;
const changedOrRemoved = "the entry was changed or removed";
const removedMessage = (n: number) =>
  `QuillVane removed its MCP server from ${n} location(s). It is registered again at the next start unless quillvane.autoRegisterMCP is off.`;
const leftMessage = (n: number) => `QuillVane left ${n} location(s) as they were. See the output for details.`;
const nothingMessage = "QuillVane has no MCP registration of its own to remove.";

function setUp() {
  const home = freshEditor();
  useStandIn("mcp-handshake");
  delete process.env.USERPROFILE;
  const root = tempDir("ws");
  openWorkspace(root);
  if (process.platform === "win32") process.env.APPDATA = tempDir("roaming");
  const paths = {
    claude:
      process.platform === "win32"
        ? path.join(process.env.APPDATA ?? "", "Claude", "claude_desktop_config.json")
        : path.join(home, ".config", "Claude", "claude_desktop_config.json"),
    userCursor: path.join(home, ".cursor", "mcp.json"),
    workspaceCursor: path.join(root, ".cursor", "mcp.json"),
    workspaceEditor: path.join(root, ".vscode", "mcp.json"),
    codex: path.join(home, ".codex", "config.toml"),
  };
  const record = registrationRecordPath({ platform: process.platform, env: process.env }) ?? "";
  return { home, root, paths, record, output: channel() };
}

function folderFor(file: string): string {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  return file;
}

function recorded(): Registration[] {
  return openRegistrationRecord(() => undefined)?.list() ?? [];
}

function removeAll(output: ReturnType<typeof channel>) {
  const record = openRegistrationRecord((line) => output.appendLine(line));
  assert.ok(record);
  return removeRegistrations(record, (line) => output.appendLine(line));
}

test("the pass records each entry it writes, before it writes it; an entry it finds is not recorded", async () => {
  const { paths, output, record } = setUp();
  fs.writeFileSync(folderFor(paths.claude), '{"theme": "dark"}');
  folderFor(paths.userCursor);
  fs.writeFileSync(folderFor(paths.workspaceCursor), JSON.stringify({ mcpServers: { quillvane: stdio } }));
  await autoConfigureAIEnvironments(output, true);

  const real = (file: string) => fs.realpathSync(file);
  assert.deepStrictEqual(recorded(), [
    {
      file: real(paths.claude),
      format: "json",
      serversKey: "mcpServers",
      name: "quillvane",
      value: stdio,
      createdFile: false,
      createdServers: true,
    },
    {
      file: real(paths.userCursor),
      format: "json",
      serversKey: "mcpServers",
      name: "quillvane",
      value: stdio,
      createdFile: true,
      createdServers: true,
    },
  ]);
  // The record is written whole through a temporary file; none is left.
  assert.deepStrictEqual(fs.readdirSync(path.dirname(record)), [path.basename(record)]);
});

test("removal: exactly what we wrote, only while it is as we wrote it", async () => {
  const posixOnly = process.platform === "win32";
  const cases: {
    name: string;
    file: (p: ReturnType<typeof setUp>["paths"]) => string;
    // The file before the pass; null: only its folder.
    before: string | null;
    // What the user does between the pass and the removal.
    then?: (file: string, s: ReturnType<typeof setUp>) => void;
    // The file after the removal; null: gone.
    after?: string | null;
    left?: string | RegExp;
    skip?: boolean;
  }[] = [
    {
      name: "entry added to a file with other members: removed, the rest in place",
      file: (p) => p.claude,
      before: '{"theme":"dark","mcpServers":{"git":{"command":"git-mcp","args":[]}},"zoom":1.50}',
      after:
        '{\n  "theme": "dark",\n  "mcpServers": {\n    "git": {\n      "command": "git-mcp",\n      "args": []\n    }\n  },\n  "zoom": 1.50\n}',
    },
    {
      name: "entry whose members the user reordered: still ours",
      file: (p) => p.userCursor,
      before: '{"mcpServers": {}}',
      then: (file) =>
        fs.writeFileSync(file, JSON.stringify({ mcpServers: { quillvane: { args: ["mcp"], command: standIn } } })),
      after: '{\n  "mcpServers": {}\n}',
    },
    {
      name: "entry the user changed: kept",
      file: (p) => p.userCursor,
      before: '{"mcpServers": {}}',
      then: (file) => fs.writeFileSync(file, fs.readFileSync(file, "utf8").replace('"mcp"', '"mcp", "--verbose"')),
      left: changedOrRemoved,
    },
    {
      name: "entry the user removed",
      file: (p) => p.userCursor,
      before: '{"mcpServers": {"git": {"command": "git-mcp"}}}',
      then: (file) => fs.writeFileSync(file, '{"mcpServers": {"git": {"command": "git-mcp"}}}'),
      left: changedOrRemoved,
    },
    { name: "file we created: deleted", file: (p) => p.workspaceEditor, before: null, after: null },
    {
      name: "file we created, deleted by the user",
      file: (p) => p.workspaceEditor,
      before: null,
      then: (file) => fs.rmSync(file),
      left: changedOrRemoved,
    },
    {
      name: "file we created, with a setting the user added: kept without our servers object",
      file: (p) => p.userCursor,
      before: null,
      then: (file) => fs.writeFileSync(file, fs.readFileSync(file, "utf8").replace("{", '{"theme": "dark",')),
      after: '{\n  "theme": "dark"\n}',
    },
    {
      name: "servers object we created, left empty: removed",
      file: (p) => p.claude,
      before: '{"theme": "dark"}',
      after: '{\n  "theme": "dark"\n}',
    },
    {
      name: "servers object we created, holding the user's server too: kept",
      file: (p) => p.claude,
      before: '{"theme": "dark"}',
      then: (file) =>
        fs.writeFileSync(
          file,
          JSON.stringify({ theme: "dark", mcpServers: { git: { command: "git-mcp" }, quillvane: stdio } }),
        ),
      after: '{\n  "theme": "dark",\n  "mcpServers": {\n    "git": {\n      "command": "git-mcp"\n    }\n  }\n}',
    },
    {
      name: "servers object that was there: kept, empty",
      file: (p) => p.claude,
      before: '{"mcpServers": {}}',
      after: '{\n  "mcpServers": {}\n}',
    },
    {
      name: "Codex's TOML: our three lines go, every other byte stays",
      file: (p) => p.codex,
      before: 'model = "gpt-5-codex"\n\n[mcp_servers.context7]\ncommand = "npx"\n',
      after: 'model = "gpt-5-codex"\n\n[mcp_servers.context7]\ncommand = "npx"\n',
    },
    { name: "Codex's TOML file we created: deleted", file: (p) => p.codex, before: null, after: null },
    {
      name: "Codex's TOML file we created, with the user's comment: kept",
      file: (p) => p.codex,
      before: null,
      then: (file) => fs.appendFileSync(file, "# mine\n"),
      after: "# mine\n",
    },
    {
      name: "a file that no longer parses",
      file: (p) => p.userCursor,
      before: null,
      then: (file) => fs.writeFileSync(file, "{"),
      left: /^(Unexpected end of JSON input|Expected property name or '}' in JSON at position 1.*)$/,
    },
    {
      name: "a read-only file",
      file: (p) => p.userCursor,
      before: null,
      then: (file) => fs.chmodSync(file, 0o444),
      left: "read-only",
    },
    {
      name: "a folder where the file was",
      file: (p) => p.userCursor,
      before: null,
      then: (file) => {
        fs.rmSync(file);
        fs.mkdirSync(file);
      },
      left: "not a regular file",
    },
    {
      name: "a FIFO where the file was",
      file: (p) => p.userCursor,
      before: null,
      then: (file) => {
        fs.rmSync(file);
        execFileSync("mkfifo", [file]);
      },
      left: "not a regular file",
      skip: posixOnly,
    },
    {
      name: "a workspace file now a link out of the workspace",
      file: (p) => p.workspaceCursor,
      before: null,
      then: (file, { home }) => {
        const mine = path.join(home, "mine.json");
        fs.writeFileSync(mine, fs.readFileSync(file));
        fs.rmSync(file);
        fs.symlinkSync(mine, file);
      },
      left: "links outside the workspace",
      skip: posixOnly,
    },
  ];
  for (const c of cases) {
    if (c.skip) continue;
    const s = setUp();
    const file = folderFor(c.file(s.paths));
    if (c.before !== null) fs.writeFileSync(file, c.before);
    if (file === s.paths.claude || file === s.paths.codex) fake.workspace.workspaceFolders = undefined;
    await autoConfigureAIEnvironments(s.output, true);
    assert.strictEqual(recorded().length, 1, `${c.name}: recorded`);
    c.then?.(file, s);
    const snapshot = fs.existsSync(file) && fs.statSync(file).isFile() ? fs.readFileSync(file) : undefined;

    s.output.lines = [];
    const summary = removeAll(s.output);
    if (c.left !== undefined) {
      assert.strictEqual(s.output.lines.length, 1, c.name);
      const prefix = `[QuillVane] Left `;
      assert.ok(s.output.lines[0].startsWith(prefix), s.output.lines[0]);
      const reason = s.output.lines[0].slice(s.output.lines[0].indexOf(": ", prefix.length) + 2);
      if (typeof c.left === "string") assert.strictEqual(reason, c.left, c.name);
      else assert.match(reason, c.left, c.name);
      assert.deepStrictEqual(summary.removed, [], c.name);
      if (snapshot) assert.deepStrictEqual(fs.readFileSync(file), snapshot, `${c.name}: untouched`);
    } else {
      assert.deepStrictEqual(s.output.lines, [`[QuillVane] Removed MCP server from: ${file}`], c.name);
      assert.deepStrictEqual(summary, { removed: [file], left: [] }, c.name);
      if (c.after === null) assert.ok(!fs.existsSync(file), `${c.name}: deleted`);
      else assert.strictEqual(fs.readFileSync(file, "utf8"), c.after, c.name);
    }
    assert.deepStrictEqual(recorded(), [], `${c.name}: the record is dropped`);
    assert.deepStrictEqual(
      fs.readdirSync(path.dirname(file)).filter((n) => n.endsWith(".tmp")),
      [],
      `${c.name}: no temporary file left`,
    );
    if (fs.existsSync(file) && !fs.lstatSync(file).isSymbolicLink()) fs.chmodSync(file, 0o644);
  }
});

test("an identical entry the user wrote before we looked is never recorded, never removed", async () => {
  const { paths, output } = setUp();
  const text = '{\n  "mcpServers": {\n    ' + ours + "\n  }\n}";
  fs.writeFileSync(folderFor(paths.userCursor), text);
  await autoConfigureAIEnvironments(output, true);
  assert.deepStrictEqual(recorded(), []);
  await removeMCPRegistration(output);
  assert.strictEqual(fs.readFileSync(paths.userCursor, "utf8"), text);
  assert.deepStrictEqual(messages(), [nothingMessage]);
});

test("a failed write keeps its record, so a later removal takes the entry out", async (t) => {
  const { paths, output } = setUp();
  fs.writeFileSync(folderFor(paths.userCursor), '{"mcpServers": {"git": {"command": "git-mcp"}}}');
  await autoConfigureAIEnvironments(output, true);
  const folder = path.dirname(paths.userCursor);
  if (!chattr("+i", folder)) {
    t.skip("chattr +i is not supported here");
    return;
  }
  output.lines = [];
  try {
    removeAll(output);
  } finally {
    chattr("-i", folder);
  }
  assert.match(output.lines[0], new RegExp(`^\\[QuillVane\\] Left ${paths.userCursor}: EPERM`));
  assert.strictEqual(recorded().length, 1);

  output.lines = [];
  removeAll(output);
  assert.deepStrictEqual(output.lines, [`[QuillVane] Removed MCP server from: ${paths.userCursor}`]);
  assert.strictEqual(
    fs.readFileSync(paths.userCursor, "utf8"),
    '{\n  "mcpServers": {\n    "git": {\n      "command": "git-mcp"\n    }\n  }\n}',
  );
});

test("a record that cannot be parsed is moved aside and a new one started; what it listed stays", async () => {
  const { paths, output, record } = setUp();
  fs.writeFileSync(folderFor(paths.userCursor), '{"mcpServers": {}}');
  fake.workspace.workspaceFolders = undefined;
  await autoConfigureAIEnvironments(output, true);
  const written = fs.readFileSync(paths.userCursor, "utf8");
  fs.writeFileSync(record, '{"registrations": [');

  // The removal finds no record of the entry, and leaves it.
  output.lines = [];
  await removeMCPRegistration(output);
  assert.strictEqual(output.lines.length, 1);
  assert.ok(output.lines[0].startsWith(`[QuillVane] Skipping ${record}: `), output.lines[0]);
  assert.strictEqual(fs.readFileSync(`${record}.bad`, "utf8"), '{"registrations": [');
  assert.strictEqual(fs.readFileSync(paths.userCursor, "utf8"), written);
  assert.deepStrictEqual(messages(), [nothingMessage]);

  // A record of the wrong shape goes the same way, replacing the older one.
  fs.writeFileSync(record, '{"registrations": [{"file": 1}]}');
  fs.rmSync(paths.userCursor);
  output.lines = [];
  await autoConfigureAIEnvironments(output, true);
  assert.deepStrictEqual(output.lines, [
    `[QuillVane] Skipping ${record}: not a record of MCP registrations`,
    `[QuillVane] Auto-registered MCP server in: ${paths.userCursor}`,
  ]);
  assert.strictEqual(fs.readFileSync(`${record}.bad`, "utf8"), '{"registrations": [{"file": 1}]}');
  assert.strictEqual(recorded().length, 1);
});

test("an entry the user removed stays removed at start-up; the user's request writes it again", async () => {
  const { paths, output } = setUp();
  fs.writeFileSync(folderFor(paths.claude), '{"mcpServers": {"git": {"command": "git-mcp"}}}');
  folderFor(paths.userCursor);
  fake.workspace.workspaceFolders = undefined;
  await autoConfigureAIEnvironments(output, true);
  assert.strictEqual(output.lines.length, 2);

  // The user takes both out by hand: the member from one, the file we made.
  fs.writeFileSync(paths.claude, '{"mcpServers": {"git": {"command": "git-mcp"}}}');
  fs.rmSync(paths.userCursor);
  for (let start = 1; start <= 2; start++) {
    output.lines = [];
    await autoConfigureAIEnvironments(output, true);
    assert.deepStrictEqual(output.lines, [], `start ${start}: nothing written, nothing said`);
    assert.ok(!fs.existsSync(paths.userCursor));
    assert.strictEqual(fs.readFileSync(paths.claude, "utf8"), '{"mcpServers": {"git": {"command": "git-mcp"}}}');
    assert.deepStrictEqual(
      recorded().map((r) => r.removedByUser),
      [true, true],
    );
  }

  // Removal drops such records without a word.
  await removeMCPRegistration(output);
  assert.deepStrictEqual(output.lines, []);
  assert.deepStrictEqual(messages(), [nothingMessage]);
  assert.deepStrictEqual(recorded(), []);

  // With no record left the start-up pass writes again; so does the loud
  // pass whatever the record says.
  fs.writeFileSync(paths.claude, '{"mcpServers": {}}');
  await autoConfigureAIEnvironments(output, true);
  fs.rmSync(paths.userCursor);
  await autoConfigureAIEnvironments(output, true);
  assert.ok(!fs.existsSync(paths.userCursor));
  fake.reset();
  useStandIn("mcp-handshake");
  await autoConfigureAIEnvironments(output);
  assert.ok(fs.existsSync(paths.userCursor));
  assert.deepStrictEqual(
    recorded().map((r) => [r.file, r.removedByUser]),
    [
      [fs.realpathSync(paths.claude), undefined],
      [fs.realpathSync(paths.userCursor), undefined],
    ],
  );
});

test("the command: its log lines, its messages, Turn Off and View Output", async () => {
  const { root, paths, output } = setUp();
  folderFor(paths.userCursor);
  folderFor(paths.workspaceEditor);
  fs.writeFileSync(folderFor(paths.workspaceCursor), '{"mcpServers": {}}');
  await autoConfigureAIEnvironments(output, true);
  fs.writeFileSync(paths.workspaceCursor, '{"mcpServers": {"quillvane": {"command": "mine"}}}');

  output.lines = [];
  fake.answers.message = (n) => (n.kind === "information" ? "Turn Off" : "View Output");
  await removeMCPRegistration(output);
  assert.deepStrictEqual(output.lines, [
    `[QuillVane] Removed MCP server from: ${paths.userCursor}`,
    `[QuillVane] Left ${paths.workspaceCursor}: ${changedOrRemoved}`,
    `[QuillVane] Removed MCP server from: ${paths.workspaceEditor}`,
  ]);
  assert.deepStrictEqual(fake.recorded.notifications, [
    { kind: "information", message: removedMessage(2), buttons: ["Turn Off", "View Output"] },
    { kind: "warning", message: leftMessage(1), buttons: ["View Output"] },
  ]);
  await new Promise((resolve) => setImmediate(resolve));
  assert.strictEqual(fake.settings.user["quillvane.autoRegisterMCP"], false, "Turn Off sets the user setting");
  assert.deepStrictEqual(output.shows, [undefined], "the warning's View Output reveals the channel");

  // The information message's View Output reveals the channel too.
  fake.reset();
  useStandIn("mcp-handshake");
  openWorkspace(root);
  await autoConfigureAIEnvironments(output, true);
  fake.answers.message = () => "View Output";
  await removeMCPRegistration(output);
  assert.deepStrictEqual(messages(), [removedMessage(2)]);
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepStrictEqual(output.shows, [undefined, undefined]);
  assert.strictEqual(fake.settings.user["quillvane.autoRegisterMCP"], undefined);

  fake.reset();
  await removeMCPRegistration(output);
  assert.deepStrictEqual(messages(), [nothingMessage]);
});

// Stands in for a client that writes its own file while we write it: each
// time a file is made durable (our temporary files), `writer` runs first.
function writerDuringOurWrites(writer: () => void): () => void {
  const module = fs as { fsyncSync: (fd: number) => void };
  const fsync = module.fsyncSync;
  module.fsyncSync = (fd: number) => {
    writer();
    fsync(fd);
  };
  return () => {
    module.fsyncSync = fsync;
  };
}

test("a client that rewrites its file while we write: we start over once, then leave it to the client", async () => {
  for (const times of [1, Infinity]) {
    const { paths, output } = setUp();
    const file = folderFor(paths.userCursor);
    fs.writeFileSync(file, '{"mcpServers": {}}');
    fake.workspace.workspaceFolders = undefined;
    let writes = 0;
    const theirs = () => `{"mcpServers": {}, "lastSeen": ${writes}}`;
    const restore = writerDuringOurWrites(() => {
      if (writes < times) {
        writes++;
        fs.writeFileSync(file, theirs());
      }
    });
    try {
      await autoConfigureAIEnvironments(output);
    } finally {
      restore();
    }
    if (times === 1) {
      assert.deepStrictEqual(output.lines, [`[QuillVane] Auto-registered MCP server in: ${file}`]);
      assert.deepStrictEqual(JSON.parse(fs.readFileSync(file, "utf8")), {
        mcpServers: { quillvane: stdio },
        lastSeen: 1,
      });
      assert.strictEqual(recorded().length, 1);
    } else {
      assert.deepStrictEqual(output.lines, [`[QuillVane] Skipping ${file}: changed while being updated`]);
      assert.strictEqual(fs.readFileSync(file, "utf8"), theirs(), "the file as the client left it");
      assert.deepStrictEqual(recorded(), [], "no record of an entry that was never written");
    }
    assert.deepStrictEqual(fs.readdirSync(path.dirname(file)), ["mcp.json"], "no temporary file left");
  }

  // Removal starts over once too.
  const { paths, output } = setUp();
  const file = folderFor(paths.userCursor);
  fs.writeFileSync(file, '{"mcpServers": {}}');
  fake.workspace.workspaceFolders = undefined;
  await autoConfigureAIEnvironments(output, true);
  let once = true;
  const restore = writerDuringOurWrites(() => {
    if (once) {
      once = false;
      fs.writeFileSync(file, fs.readFileSync(file, "utf8").replace("{", '{"lastSeen": 1,'));
    }
  });
  output.lines = [];
  try {
    removeAll(output);
  } finally {
    restore();
  }
  assert.deepStrictEqual(output.lines, [`[QuillVane] Removed MCP server from: ${file}`]);
  assert.deepStrictEqual(JSON.parse(fs.readFileSync(file, "utf8")), { lastSeen: 1, mcpServers: {} });
});

test("the command names a record it cannot read, or a lock it cannot take, as an error", async () => {
  // A folder where the record should be: read, it fails, and moving it aside
  // would lose what it proves ours.
  let { output, record } = setUp();
  fs.mkdirSync(record, { recursive: true });
  await removeMCPRegistration(output);
  assert.deepStrictEqual(
    fake.recorded.notifications.map((n) => n.kind),
    ["error"],
  );
  assert.match(
    fake.recorded.notifications[0].message,
    new RegExp(`^QuillVane could not remove its MCP registration recorded in ${escaped(record)}: not a regular file$`),
  );
  assert.ok(fs.statSync(record).isDirectory(), "left where it is");

  if (process.platform === "win32") return; // Windows finds no folder below a file
  ({ output, record } = setUp());
  fs.mkdirSync(path.dirname(path.dirname(record)), { recursive: true });
  fs.writeFileSync(path.dirname(record), "");
  await removeMCPRegistration(output);
  assert.match(
    fake.recorded.notifications[0].message,
    new RegExp(`^QuillVane could not remove its MCP registration: lock ${escaped(lockOf(record))}: E`),
  );
});

function lockOf(record: string): string {
  return registrationLockPath(record);
}

function escaped(text: string): string {
  return text.replace(/[\\^$.*+?()[\]{}|]/g, "\\$&");
}
