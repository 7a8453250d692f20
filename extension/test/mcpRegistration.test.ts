import * as assert from "assert";
import { execFileSync } from "child_process";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import {
  channel,
  chattr,
  batchFileRefusal,
  fake,
  freshEditor,
  markerProgram,
  messages,
  openWorkspace,
  ownStateOnly,
  standIn,
  tempDir,
  useStandIn,
  withEnv,
} from "./support/editor";
import { backendMissingText } from "../src/backend/backendMissing";
import { maxConfigBytes } from "../src/mcp/clientConfigFile";
import { autoConfigureAIEnvironments } from "../src/mcp/registration";

const alreadyConfigured = "QuillVane MCP is already configured in all active AI environments.";
const summary = (n: number) => `🎉 QuillVane successfully configured for Claude Desktop & Cursor (${n} locations)!`;
const couldNot = (n: number) => `QuillVane could not configure ${n} location(s). See the output for details.`;
// The user's own files name the program by its absolute path; a workspace's
// by its bare name.
const clientFile = (command: string) =>
  `{\n  "mcpServers": {\n    "quillvane": {\n      "command": ${JSON.stringify(command)},\n      "args": [\n        "mcp"\n      ]\n    }\n  }\n}`;
const userFile = clientFile(standIn);
const workspaceFile = clientFile("quillvane");
const ourCommand = JSON.stringify(standIn);
const editorFile =
  '{\n  "servers": {\n    "quillvane": {\n      "type": "stdio",\n      "command": "quillvane",\n      "args": [\n        "mcp"\n      ]\n    }\n  }\n}';

const notOnPath =
  "QuillVane registered quillvane by name, but it is not on PATH: AI clients will not start it until its folder is on PATH.";
const systemPath = process.env.PATH ?? "";

// A folder holding a program named quillvane, for PATH.
function toolFolder(): string {
  const dir = tempDir("tool");
  const name = process.platform === "win32" ? "quillvane.exe" : "quillvane";
  fs.writeFileSync(path.join(dir, name), "", { mode: 0o755 });
  return dir;
}

// The program found is the stand-in, by the user's setting; a program named
// quillvane is on PATH too unless a test says otherwise, so that the messages
// do not depend on the machine. On Windows, Claude's files are under APPDATA and LOCALAPPDATA, here
// folders of the test's own.
function setUp() {
  const home = freshEditor();
  useStandIn("mcp-handshake");
  const root = tempDir("ws");
  delete process.env.USERPROFILE;
  process.env.PATH = [toolFolder(), systemPath].join(path.delimiter);
  const appData = tempDir("roaming");
  const localAppData = tempDir("local");
  if (process.platform === "win32") {
    process.env.APPDATA = appData;
    process.env.LOCALAPPDATA = localAppData;
  }
  openWorkspace(root);
  const paths = {
    claude:
      process.platform === "win32"
        ? path.join(appData, "Claude", "claude_desktop_config.json")
        : path.join(home, ".config", "Claude", "claude_desktop_config.json"),
    userCursor: path.join(home, ".cursor", "mcp.json"),
    workspaceCursor: path.join(root, ".cursor", "mcp.json"),
    workspaceEditor: path.join(root, ".vscode", "mcp.json"),
  };
  return { home, root, localAppData, paths, output: channel() };
}

// A PATH with no quillvane: only Node's own folder, which the stand-in's "#!"
// line needs; the test machine's own PATH plays no part.
function withoutQuillvane(): string {
  return path.dirname(process.execPath);
}

function folderFor(file: string): string {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  return file;
}

function parseError(text: string): string {
  try {
    JSON.parse(text);
  } catch (error) {
    return (error as Error).message;
  }
  throw new Error("expected a parse error");
}

test("no client folders and no workspace: nothing written, the 'already configured' message", async () => {
  const { home, output } = setUp();
  fake.workspace.workspaceFolders = undefined;
  await autoConfigureAIEnvironments(output);
  assert.deepStrictEqual(fs.readdirSync(home), ownStateOnly(), "no client's folder is ever created");
  assert.deepStrictEqual(output.lines, []);
  assert.deepStrictEqual(fake.recorded.notifications, [
    { kind: "information", message: alreadyConfigured, buttons: [] },
  ]);
});

test("four new files in one loud pass: the count, the editor's own format, View Output", async () => {
  const { paths, output } = setUp();
  Object.values(paths).forEach(folderFor);
  fake.answers.message = () => "View Output";
  await autoConfigureAIEnvironments(output);
  assert.deepStrictEqual(
    output.lines,
    Object.values(paths).map((p) => `[QuillVane] Auto-registered MCP server in: ${p}`),
  );
  for (const p of [paths.claude, paths.userCursor]) assert.strictEqual(fs.readFileSync(p, "utf8"), userFile, p);
  assert.strictEqual(fs.readFileSync(paths.workspaceCursor, "utf8"), workspaceFile);
  assert.strictEqual(fs.readFileSync(paths.workspaceEditor, "utf8"), editorFile);
  assert.deepStrictEqual(fake.recorded.notifications, [
    { kind: "information", message: summary(4), buttons: ["View Output"] },
  ]);
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepStrictEqual(output.shows, [undefined], "reveals the channel with focus");
  assert.strictEqual(summary(4).codePointAt(0), 0x1f389);

  // A second pass finds every entry and writes nothing.
  const written = Object.values(paths).map((p) => fs.statSync(p).mtimeMs);
  await autoConfigureAIEnvironments(output, true);
  assert.deepStrictEqual(
    Object.values(paths).map((p) => fs.statSync(p).mtimeMs),
    written,
  );
  assert.strictEqual(output.lines.length, 4);
});

test("fault table: one client file in each state", async () => {
  const integerKeys = '{"10": 1, "2": 12345678901234567890, "big": 1e400, "mcpServers": {"9": {"command": "x"}}}';
  const cases: {
    name: string;
    // null: no file yet, only its folder.
    before: string | Buffer | null;
    after?: string;
    present?: boolean;
    reason?: string | RegExp;
  }[] = [
    { name: "new file", before: null, after: userFile },
    {
      name: "other servers and keys kept, re-indented",
      before:
        '{\n    "globalShortcut": "Ctrl+Space",\n    "mcpServers": {\n        "git": {"command": "uvx", "args": ["mcp-server-git"]}\n    }\n}\n',
      after: `{\n  "globalShortcut": "Ctrl+Space",\n  "mcpServers": {\n    "git": {\n      "command": "uvx",\n      "args": [\n        "mcp-server-git"\n      ]\n    },\n    "quillvane": {\n      "command": ${ourCommand},\n      "args": [\n        "mcp"\n      ]\n    }\n  }\n}`,
    },
    {
      name: "entry already there, another command",
      before: '{"mcpServers": {"quillvane": {"command": "/opt/q/bin/quillvane", "args": []}}}',
      present: true,
    },
    { name: "byte-order mark", before: "\ufeff{}", reason: parseError("\ufeff{}") },
    {
      name: "comments",
      before: '{\n  // mine\n  "mcpServers": {}\n}',
      reason: parseError('{\n  // mine\n  "mcpServers": {}\n}'),
    },
    { name: "trailing comma", before: '{"mcpServers": {},}', reason: parseError('{"mcpServers": {},}') },
    { name: "empty file", before: "", reason: parseError("") },
    { name: "array root", before: '[{"mcpServers": {}}]', reason: "the document is not a JSON object" },
    {
      name: "non-object mcpServers",
      before: '{"mcpServers": ["quillvane"]}',
      reason: '"mcpServers" is not a JSON object',
    },
    {
      name: "integer-like keys and big numbers",
      before: integerKeys,
      after: `{\n  "10": 1,\n  "2": 12345678901234567890,\n  "big": 1e400,\n  "mcpServers": {\n    "9": {\n      "command": "x"\n    },\n    "quillvane": {\n      "command": ${ourCommand},\n      "args": [\n        "mcp"\n      ]\n    }\n  }\n}`,
    },
    {
      name: "bytes that are not UTF-8",
      before: Buffer.from([0x7b, 0x22, 0xff, 0x22, 0x3a, 0x31, 0x7d]),
      reason: /^read .*: not valid UTF-8$/,
    },
  ];
  for (const c of cases) {
    const { paths, output } = setUp();
    const file = folderFor(paths.claude);
    if (c.before !== null) fs.writeFileSync(file, c.before);
    const bytes = c.before === null ? undefined : fs.readFileSync(file);
    await autoConfigureAIEnvironments(output);

    assert.deepStrictEqual(
      fs.readdirSync(path.dirname(file)),
      [path.basename(file)],
      `${c.name}: no temporary file left`,
    );
    if (c.after !== undefined) {
      assert.strictEqual(fs.readFileSync(file, "utf8"), c.after, c.name);
      assert.deepStrictEqual(output.lines, [`[QuillVane] Auto-registered MCP server in: ${file}`], c.name);
      assert.deepStrictEqual(messages(), [summary(1)], c.name);
      continue;
    }
    assert.deepStrictEqual(fs.readFileSync(file), bytes, `${c.name}: untouched`);
    if (c.present) {
      assert.deepStrictEqual(output.lines, [], c.name);
      assert.deepStrictEqual(messages(), [alreadyConfigured], c.name);
      continue;
    }
    assert.deepStrictEqual(messages(), [couldNot(1)], c.name);
    const prefix = `[QuillVane] Skipping ${file}: `;
    assert.strictEqual(output.lines.length, 1, c.name);
    assert.ok(output.lines[0].startsWith(prefix), output.lines[0]);
    const reason = output.lines[0].slice(prefix.length);
    assert.ok(c.reason !== undefined, `${c.name}: a skipped case names its reason`);
    if (typeof c.reason === "string") assert.strictEqual(reason, c.reason, c.name);
    else assert.match(reason, c.reason, c.name);
  }
});

test("a folder where the file should be is skipped", async () => {
  const { paths, output } = setUp();
  fs.mkdirSync(paths.userCursor, { recursive: true });
  await autoConfigureAIEnvironments(output);
  assert.deepStrictEqual(output.lines, [`[QuillVane] Skipping ${paths.userCursor}: not a regular file`]);
  assert.ok(fs.statSync(paths.userCursor).isDirectory());
});

test("a failed write leaves the original whole and no temporary file", async (t) => {
  const original = '{"mcpServers": {"git": {"command": "git-mcp"}}}';
  for (const locked of ["folder", "file"] as const) {
    const { paths, output } = setUp();
    const file = folderFor(paths.userCursor);
    fs.writeFileSync(file, original);
    // Root ignores permission bits; the immutable flag stops root too. On the
    // folder the temporary file cannot be made; on the file the rename over
    // it fails after the temporary file was written.
    const target = locked === "folder" ? path.dirname(file) : file;
    if (!chattr("+i", target)) {
      t.skip("chattr +i is not supported on this file system");
      return;
    }
    try {
      await autoConfigureAIEnvironments(output);
    } finally {
      chattr("-i", target);
    }
    assert.strictEqual(fs.readFileSync(file, "utf8"), original, locked);
    assert.deepStrictEqual(fs.readdirSync(path.dirname(file)), ["mcp.json"], `${locked}: no temporary file left`);
    assert.strictEqual(output.lines.length, 1, locked);
    assert.match(
      output.lines[0],
      new RegExp(`^\\[QuillVane\\] Skipping ${file}: EPERM: operation not permitted, (open|rename) `),
      locked,
    );
    assert.deepStrictEqual(messages(), [couldNot(1)]);
  }
});

test(
  "permission bits are kept; a symlinked file stays a link and its target is written",
  { skip: process.platform === "win32" && "POSIX permission bits and symbolic links, which Wine cannot make" },
  async () => {
    const { paths, output } = setUp();
    const plain = folderFor(paths.claude);
    fs.writeFileSync(plain, "{}", { mode: 0o640 });
    fs.chmodSync(plain, 0o640);
    const dotfiles = tempDir("dotfiles");
    const target = path.join(dotfiles, "cursor-mcp.json");
    fs.writeFileSync(target, '{"mcpServers": {}}');
    fs.chmodSync(target, 0o600);
    fs.symlinkSync(target, folderFor(paths.userCursor));

    await autoConfigureAIEnvironments(output);
    assert.strictEqual(fs.statSync(plain).mode & 0o7777, 0o640);
    assert.ok(fs.lstatSync(paths.userCursor).isSymbolicLink());
    assert.strictEqual(fs.readlinkSync(paths.userCursor), target);
    assert.strictEqual(fs.readFileSync(target, "utf8"), userFile);
    assert.strictEqual(fs.statSync(target).mode & 0o7777, 0o600);
    assert.deepStrictEqual(fs.readdirSync(dotfiles), ["cursor-mcp.json"]);
    assert.deepStrictEqual(messages(), [summary(2)]);
  },
);

test(
  "a dangling symlink is skipped and its target not created",
  { skip: process.platform === "win32" && "symbolic links, which Wine cannot make" },
  async () => {
    const { paths, output } = setUp();
    const target = path.join(tempDir("gone"), "mcp.json");
    fs.symlinkSync(target, folderFor(paths.userCursor));
    await autoConfigureAIEnvironments(output);
    assert.match(output.lines[0], new RegExp(`^\\[QuillVane\\] Skipping ${paths.userCursor}: ENOENT`));
    assert.ok(!fs.existsSync(target));
    assert.strictEqual(fs.readlinkSync(paths.userCursor), target);
  },
);

test("home folder equal to the workspace root: one file, counted once", async () => {
  const { root, output } = setUp();
  process.env.HOME = root;
  const file = folderFor(path.join(root, ".cursor", "mcp.json"));
  await autoConfigureAIEnvironments(output);
  assert.deepStrictEqual(output.lines, [`[QuillVane] Auto-registered MCP server in: ${file}`]);
  assert.deepStrictEqual(messages(), [summary(1)]);
});

test("USERPROFILE stands in for an unset or empty HOME", async () => {
  const { home, paths, output } = setUp();
  process.env.HOME = "";
  process.env.USERPROFILE = home;
  try {
    folderFor(paths.userCursor);
    await autoConfigureAIEnvironments(output, true);
    assert.strictEqual(fs.readFileSync(paths.userCursor, "utf8"), userFile);
    assert.deepStrictEqual(fake.recorded.notifications, [], "a quiet pass shows nothing");
  } finally {
    delete process.env.USERPROFILE;
  }
});

test("the pass gives the event loop back between files; two passes at once take turns", async () => {
  const { paths, output } = setUp();
  Object.values(paths).forEach(folderFor);
  let turns = 0;
  let ticking = true;
  const tick = () => {
    turns++;
    if (ticking) setImmediate(tick);
  };
  setImmediate(tick);
  const first = autoConfigureAIEnvironments(output, true);
  const second = autoConfigureAIEnvironments(output, true);
  assert.ok(!fs.existsSync(paths.claude), "no file work before activate's caller has its turn back");
  await Promise.all([first, second]);
  ticking = false;
  assert.ok(turns >= Object.keys(paths).length, `the loop turned ${turns} times during the passes`);
  assert.deepStrictEqual(
    output.lines,
    Object.values(paths).map((p) => `[QuillVane] Auto-registered MCP server in: ${p}`),
    "each file written once, by the pass that held the lock first",
  );
});

test("the loud pass's messages: written, skipped, both, neither", async () => {
  const cases: { name: string; written: boolean; skipped: boolean; shown: fake.Notification[] }[] = [
    {
      name: "written only",
      written: true,
      skipped: false,
      shown: [{ kind: "information", message: summary(1), buttons: ["View Output"] }],
    },
    {
      name: "skipped only",
      written: false,
      skipped: true,
      shown: [{ kind: "warning", message: couldNot(1), buttons: ["View Output"] }],
    },
    {
      name: "both",
      written: true,
      skipped: true,
      shown: [
        { kind: "information", message: summary(1), buttons: ["View Output"] },
        { kind: "warning", message: couldNot(1), buttons: ["View Output"] },
      ],
    },
    {
      name: "neither",
      written: false,
      skipped: false,
      shown: [{ kind: "information", message: alreadyConfigured, buttons: [] }],
    },
  ];
  for (const c of cases) {
    const { paths, output } = setUp();
    fake.workspace.workspaceFolders = undefined;
    if (c.written) folderFor(paths.claude);
    if (c.skipped) fs.writeFileSync(folderFor(paths.userCursor), "[");
    await autoConfigureAIEnvironments(output);
    assert.deepStrictEqual(fake.recorded.notifications, c.shown, c.name);
  }

  // The warning's button reveals the channel with focus; a quiet pass shows nothing.
  const { paths, output } = setUp();
  fs.writeFileSync(folderFor(paths.userCursor), "[");
  fs.writeFileSync(folderFor(paths.workspaceEditor), "[");
  fake.answers.message = (n) => (n.kind === "warning" ? "View Output" : undefined);
  await autoConfigureAIEnvironments(output, true);
  assert.deepStrictEqual(fake.recorded.notifications, []);
  await autoConfigureAIEnvironments(output);
  assert.deepStrictEqual(messages(), [couldNot(2)]);
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepStrictEqual(output.shows, [undefined]);
});

function mkfifo(file: string): string {
  execFileSync("mkfifo", [file]);
  return file;
}

test(
  "files a repository controls: regular files only, bounded, and inside the workspace",
  { skip: process.platform === "win32" && "FIFOs, /dev/zero and symbolic links" },
  async () => {
    const cases: {
      name: string;
      // Lays out the case; returns the candidate that is skipped, with the files
      // that must stay as they were.
      arrange: (p: ReturnType<typeof setUp>) => { candidate: string; kept: string[] };
      reason: string;
    }[] = [
      {
        name: "workspace file linked to a FIFO",
        arrange: ({ root, paths }) => {
          fs.symlinkSync(mkfifo(path.join(root, "pipe")), folderFor(paths.workspaceEditor));
          return { candidate: paths.workspaceEditor, kept: [] };
        },
        reason: "not a regular file",
      },
      {
        name: "workspace file that is a FIFO",
        arrange: ({ paths }) => ({ candidate: mkfifo(folderFor(paths.workspaceCursor)), kept: [] }),
        reason: "not a regular file",
      },
      {
        name: "per-user file linked to a FIFO elsewhere",
        arrange: ({ paths }) => {
          fs.symlinkSync(mkfifo(path.join(tempDir("pipes"), "pipe")), folderFor(paths.claude));
          return { candidate: paths.claude, kept: [] };
        },
        reason: "not a regular file",
      },
      {
        name: "workspace file linked to /dev/zero",
        arrange: ({ paths }) => {
          fs.symlinkSync("/dev/zero", folderFor(paths.workspaceEditor));
          return { candidate: paths.workspaceEditor, kept: [] };
        },
        reason: "links outside the workspace",
      },
      {
        name: "per-user file linked to /dev/zero",
        arrange: ({ paths }) => {
          fs.symlinkSync("/dev/zero", folderFor(paths.userCursor));
          return { candidate: paths.userCursor, kept: [] };
        },
        reason: "not a regular file",
      },
      {
        name: "file past 64 MiB",
        arrange: ({ paths }) => {
          const file = folderFor(paths.userCursor);
          fs.writeFileSync(file, "{}");
          fs.truncateSync(file, maxConfigBytes + 1);
          return { candidate: file, kept: [file] };
        },
        reason: "too large: 64.1 MiB, over the 64 MiB limit",
      },
      {
        name: "workspace file linked to a file in the home folder",
        arrange: ({ home, paths }) => {
          const mine = path.join(home, "my-mcp.json");
          fs.writeFileSync(mine, '{"mcpServers": {}}');
          fs.symlinkSync(mine, folderFor(paths.workspaceCursor));
          return { candidate: paths.workspaceCursor, kept: [mine] };
        },
        reason: "links outside the workspace",
      },
      {
        name: "workspace folder linked out of the workspace",
        arrange: ({ root, paths }) => {
          const elsewhere = tempDir("elsewhere");
          fs.symlinkSync(elsewhere, path.join(root, ".vscode"));
          return { candidate: paths.workspaceEditor, kept: [elsewhere] };
        },
        reason: "links outside the workspace",
      },
    ];
    for (const c of cases) {
      const setup = setUp();
      const { candidate, kept } = c.arrange(setup);
      const before = kept.map(snapshot);
      await autoConfigureAIEnvironments(setup.output);
      assert.deepStrictEqual(setup.output.lines, [`[QuillVane] Skipping ${candidate}: ${c.reason}`], c.name);
      assert.deepStrictEqual(kept.map(snapshot), before, `${c.name}: left as it was`);
      assert.deepStrictEqual(messages(), [couldNot(1)], c.name);
    }
  },
);

// A file's bytes, or a folder's names.
function snapshot(entry: string): Buffer | string[] {
  return fs.statSync(entry).isDirectory() ? fs.readdirSync(entry) : fs.readFileSync(entry);
}

test(
  "a link that stays inside the workspace is followed; the link stays a link",
  { skip: process.platform === "win32" && "symbolic links, which Wine cannot make" },
  async () => {
    const { root, paths, output } = setUp();
    const shared = path.join(root, "config", "mcp.json");
    fs.writeFileSync(folderFor(shared), '{"mcpServers": {}}');
    fs.symlinkSync(path.join("..", "config", "mcp.json"), folderFor(paths.workspaceCursor));
    await autoConfigureAIEnvironments(output);
    assert.deepStrictEqual(output.lines, [`[QuillVane] Auto-registered MCP server in: ${paths.workspaceCursor}`]);
    assert.ok(fs.lstatSync(paths.workspaceCursor).isSymbolicLink());
    assert.strictEqual(fs.readFileSync(shared, "utf8"), workspaceFile);
    assert.deepStrictEqual(fs.readdirSync(path.dirname(shared)), ["mcp.json"]);
  },
);

test("a loud pass that wrote a workspace's entry, by bare name, warns when quillvane is not on PATH", async () => {
  const cases: {
    name: string;
    onPath: boolean;
    written: "user" | "workspace" | "none";
    quiet: boolean;
    shown: fake.Notification[];
  }[] = [
    {
      name: "workspace file written, not on PATH",
      onPath: false,
      written: "workspace",
      quiet: false,
      shown: [
        { kind: "information", message: summary(1), buttons: ["View Output"] },
        { kind: "warning", message: notOnPath, buttons: ["View Output"] },
      ],
    },
    {
      name: "workspace file written, on PATH",
      onPath: true,
      written: "workspace",
      quiet: false,
      shown: [{ kind: "information", message: summary(1), buttons: ["View Output"] }],
    },
    // The user's files name the program by the path found, PATH or not.
    {
      name: "user's file written, not on PATH",
      onPath: false,
      written: "user",
      quiet: false,
      shown: [{ kind: "information", message: summary(1), buttons: ["View Output"] }],
    },
    {
      name: "nothing written, not on PATH",
      onPath: false,
      written: "none",
      quiet: false,
      shown: [{ kind: "information", message: alreadyConfigured, buttons: [] }],
    },
    { name: "quiet, workspace file written, not on PATH", onPath: false, written: "workspace", quiet: true, shown: [] },
  ];
  for (const c of cases) {
    const { paths, output } = setUp();
    if (!c.onPath) process.env.PATH = withoutQuillvane();
    const file = c.written === "user" ? paths.userCursor : paths.workspaceCursor;
    if (c.written !== "none") folderFor(file);
    await autoConfigureAIEnvironments(output, c.quiet);
    assert.deepStrictEqual(fake.recorded.notifications, c.shown, c.name);
    assert.strictEqual(fs.existsSync(file), c.written !== "none", c.name);
  }

  // The warning's button reveals the channel with focus.
  const { paths, output } = setUp();
  process.env.PATH = withoutQuillvane();
  folderFor(paths.workspaceEditor);
  fake.answers.message = (n) => (n.kind === "warning" ? "View Output" : undefined);
  await autoConfigureAIEnvironments(output);
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepStrictEqual(output.shows, [undefined]);
});

test("a client file its owner cannot write is skipped and left as it is, unless it has the entry", async () => {
  const cases: { name: string; text: string; lines: (file: string) => string[]; shown: string[] }[] = [
    {
      name: "needs the entry",
      text: '{"mcpServers": {"git": {"command": "git-mcp"}}}',
      lines: (file) => [`[QuillVane] Skipping ${file}: read-only`],
      shown: [couldNot(1)],
    },
    {
      name: "has the entry",
      text: '{"mcpServers": {"quillvane": {"command": "quillvane"}}}',
      lines: () => [],
      shown: [alreadyConfigured],
    },
  ];
  for (const c of cases) {
    const { paths, output } = setUp();
    const file = folderFor(paths.userCursor);
    fs.writeFileSync(file, c.text);
    // Sets the read-only attribute on Windows.
    fs.chmodSync(file, 0o444);
    const before = fs.statSync(file);
    await autoConfigureAIEnvironments(output);
    const after = fs.statSync(file);
    assert.deepStrictEqual(output.lines, c.lines(file), c.name);
    assert.deepStrictEqual(messages(), c.shown, c.name);
    assert.strictEqual(fs.readFileSync(file, "utf8"), c.text, c.name);
    assert.deepStrictEqual(
      [after.ino, after.mode],
      [before.ino, before.mode],
      `${c.name}: the same file, still read-only`,
    );
    assert.deepStrictEqual(fs.readdirSync(path.dirname(file)), ["mcp.json"], `${c.name}: no temporary file left`);
    fs.chmodSync(file, 0o644);
  }
});

test(
  "Windows: the classic Claude file and each packaged Claude's file, by package name",
  { skip: process.platform !== "win32" && "packaged apps exist on Windows only" },
  async () => {
    const { localAppData, paths, output } = setUp();
    fake.workspace.workspaceFolders = undefined;
    const packageFile = (name: string) =>
      path.join(localAppData, "Packages", name, "LocalCache", "Roaming", "Claude", "claude_desktop_config.json");
    const classic = folderFor(paths.claude);
    const later = folderFor(packageFile("Claude_zz"));
    const first = folderFor(packageFile("Claude_pzs8sxrjxfjjc"));
    fs.writeFileSync(first, '{"mcpServers": {"git": {"command": "git-mcp"}}}');
    // A package that never ran has no LocalCache\Roaming\Claude folder;
    // another app's package is none of ours.
    fs.mkdirSync(path.join(localAppData, "Packages", "Claude_aa", "LocalCache"), { recursive: true });
    const other = folderFor(packageFile("Other_x"));

    await autoConfigureAIEnvironments(output);
    assert.deepStrictEqual(
      output.lines,
      [classic, first, later].map((file) => `[QuillVane] Auto-registered MCP server in: ${file}`),
    );
    assert.strictEqual(fs.readFileSync(later, "utf8"), userFile);
    assert.match(fs.readFileSync(first, "utf8"), /"git": \{[^]*"quillvane": \{/);
    assert.deepStrictEqual(fs.readdirSync(path.join(localAppData, "Packages", "Claude_aa", "LocalCache")), []);
    assert.ok(!fs.existsSync(other));
    assert.deepStrictEqual(messages(), [summary(3)]);
  },
);

test(
  "no program found: the start-up pass writes nothing and says why in the output; the request shows the missing tool's error",
  { skip: fs.existsSync("/usr/local/bin/quillvane") && "this machine has quillvane in /usr/local/bin" },
  async () => {
    for (const quiet of [true, false]) {
      const { paths, output } = setUp();
      delete fake.settings.user["quillvane.binaryPath"];
      Object.values(paths).forEach(folderFor);
      const restore = withEnv({
        PATH: withoutQuillvane(),
        UV_TOOL_BIN_DIR: undefined,
        XDG_BIN_HOME: undefined,
        PIPX_BIN_DIR: undefined,
      });
      try {
        await autoConfigureAIEnvironments(output, quiet);
      } finally {
        restore();
      }
      for (const file of Object.values(paths)) assert.ok(!fs.existsSync(file), `${file}: nothing written`);
      if (quiet) {
        assert.deepStrictEqual(output.lines, [
          "[QuillVane] Not registering the MCP server: the quillvane tool was not found.",
        ]);
        assert.deepStrictEqual(fake.recorded.notifications, []);
      } else {
        assert.deepStrictEqual(output.lines, []);
        assert.deepStrictEqual(fake.recorded.notifications, [
          { kind: "error", message: backendMissingText, buttons: ["Install", "Locate…"] },
        ]);
      }
    }
  },
);

test("a program that fails its check: the request writes nothing and says which and why; the start-up pass runs nothing", async () => {
  const { paths, output } = setUp();
  const calls = useStandIn("fail");
  Object.values(paths).forEach(folderFor);
  await autoConfigureAIEnvironments(output);
  for (const file of Object.values(paths)) assert.ok(!fs.existsSync(file), `${file}: nothing written`);
  assert.deepStrictEqual(output.lines, []);
  assert.deepStrictEqual(fake.recorded.notifications, [
    {
      kind: "error",
      message: `QuillVane did not register its MCP server: ${standIn} mcp exited with status 3: quillvane: backend failure (stand-in)`,
      buttons: [],
    },
  ]);
  assert.deepStrictEqual(
    calls().map((call) => call.argv),
    [["mcp"]],
  );

  // Activation starts no process: the path found is written as it is.
  await autoConfigureAIEnvironments(output, true);
  assert.strictEqual(calls().length, 1);
  assert.strictEqual(fs.readFileSync(paths.userCursor, "utf8"), userFile);
});

test("a batch file found: nothing written and nothing run, in either pass; the refusal names it", async () => {
  for (const quiet of [true, false]) {
    const { paths, output } = setUp();
    const marker = path.join(tempDir("marker"), "ran");
    const batch = markerProgram(path.join(tempDir("tool"), "quillvane.cmd"), marker);
    fake.settings.user["quillvane.binaryPath"] = batch;
    Object.values(paths).forEach(folderFor);
    await autoConfigureAIEnvironments(output, quiet);
    for (const file of Object.values(paths)) assert.ok(!fs.existsSync(file), `${file}: nothing written`);
    assert.ok(!fs.existsSync(marker), "the batch file never ran");
    if (quiet) {
      assert.deepStrictEqual(output.lines, [`[QuillVane] Not registering the MCP server: ${batchFileRefusal(batch)}`]);
      assert.deepStrictEqual(fake.recorded.notifications, []);
    } else {
      assert.deepStrictEqual(output.lines, []);
      assert.deepStrictEqual(messages(), [
        `QuillVane did not register its MCP server: ${batch} mcp ${batchFileRefusal(batch)}`,
      ]);
    }
  }
});
