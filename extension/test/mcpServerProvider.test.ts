import * as assert from "assert";
import { execFileSync } from "child_process";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import type * as vscode from "vscode";
import {
  batchFileRefusal,
  extensionRoot,
  fake,
  freshEditor,
  standInCopy,
  systemWide,
  tempDir,
  withEnv,
} from "./support/editor";
import { backendMissingText } from "../src/backend/backendMissing";
import type { McpServerDefinitionProvider, McpStdioServerDefinition } from "../src/mcp/serverApi";

interface Context {
  subscriptions: { dispose(): unknown }[];
  extensionUri: fake.Uri;
  globalStorageUri: fake.Uri;
  globalState: fake.Memento;
  extension: { packageJSON: unknown };
}
interface Extension {
  activate(context: Context): void;
}

const builds: [string, () => Extension][] = [
  ["sources", () => require("../src/extension") as Extension],
  ["bundle", () => require(path.join(extensionRoot, "out", "extension.js")) as Extension],
];
const manifest = JSON.parse(fs.readFileSync(path.join(extensionRoot, "package.json"), "utf8")) as {
  version: string;
  contributes: { mcpServerDefinitionProviders: { id: string }[] };
};
const [{ id: providerId }] = manifest.contributes.mcpServerDefinitionProviders;
const activated = "[QuillVane] In-Memory AST Slicer & SWE Agent Activated.";
const token = { isCancellationRequested: false } as vscode.CancellationToken;
const programName = process.platform === "win32" ? "quillvane.exe" : "quillvane";
const ourEntry =
  '{\n  "servers": {\n    "quillvane": {"type": "stdio", "command": "quillvane", "args": ["mcp"]}\n  }\n}\n';

// The notice of a missing backend, dismissed for good: backendMissing.test.ts
// tests it.
function editorContext(): Context {
  const globalState = new fake.Memento();
  void globalState.update("quillvane.backendNotice.dismissed", true);
  return {
    subscriptions: [],
    extensionUri: fake.Uri.file(extensionRoot),
    globalStorageUri: fake.Uri.file(path.join(tempDir("storage"), "wrenfold.quillvane-ai")),
    globalState,
    extension: { packageJSON: manifest },
  };
}

// Activates the sources (or `extension`) in a clean editor of `version`, with
// an empty home folder and `folders` open; yields what was registered.
function activateOn(version: string, folders: string[] = [], extension = builds[0][1]()) {
  freshEditor();
  // The registration pass at start-up is the other tests' concern.
  fake.settings.user["quillvane.autoRegisterMCP"] = false;
  fake.setVersion(version);
  fake.workspace.workspaceFolders = folders.map((root, index) => ({
    uri: fake.Uri.file(root),
    name: path.basename(root),
    index,
  }));
  const context = editorContext();
  extension.activate(context);
  const provider = fake.recorded.mcpProviders.get(providerId) as McpServerDefinitionProvider | undefined;
  return { context, provider, output: fake.recorded.channels[0] };
}

async function listed(provider: McpServerDefinitionProvider | undefined): Promise<McpStdioServerDefinition[]> {
  assert.ok(provider, "a provider is registered");
  return (await provider.provideMcpServerDefinitions(token)) ?? [];
}

const definition = (command: string) =>
  new fake.McpStdioServerDefinition("QuillVane", command, ["mcp"], {}, manifest.version);

test("registered from editor 1.101 on, pre-releases included; before it nothing registered and nothing said", () => {
  const cases: [string, boolean][] = [
    ["1.80.0", false],
    ["1.100.3", false],
    ["1.100.0-insider", false],
    ["1.101.0", true],
    ["1.101.0-insider", true],
    ["1.139.1", true],
    ["2.0.0", true],
  ];
  for (const [build, load] of builds) {
    for (const [version, registered] of cases) {
      const { context, output } = activateOn(version, [], load());
      const what = `${build} on ${version}`;
      assert.deepStrictEqual([...fake.recorded.mcpProviders.keys()], registered ? [providerId] : [], what);
      assert.deepStrictEqual(output.lines, [activated], what);
      // Everything registered goes to the subscriptions, so the editor disposes it.
      assert.deepStrictEqual(context.subscriptions, fake.recorded.disposables, what);
      assert.strictEqual(
        fake.recorded.disposables.some((d) => d.what === `MCP server definition provider ${providerId}`),
        registered,
        what,
      );
    }
  }
});

test("a failing registration is one output line and the activation goes on", () => {
  freshEditor();
  fake.settings.user["quillvane.autoRegisterMCP"] = false;
  fake.answers.registerMcpProvider = (id) => new Error(`no provider ${id} contributed`);
  const extension = builds[0][1]();
  fake.setVersion("1.101.0");
  const context = editorContext();
  extension.activate(context);
  const [output] = fake.recorded.channels;
  assert.deepStrictEqual(output.lines, [
    `[QuillVane] Could not add the MCP server to the editor's list: no provider ${providerId} contributed`,
    activated,
  ]);
  assert.ok(fake.recorded.commands.has("quillvane.quickMenu"));
  assert.ok(fake.recorded.providers.has("quillvane.controlCenter"));
  assert.deepStrictEqual(fake.recorded.notifications, []);
  assert.deepStrictEqual(context.subscriptions, fake.recorded.disposables);
});

test("one stdio server: the program the commands would run, by its absolute path; none while none is found", async () => {
  const onPath = tempDir("path");
  const found = standInCopy(path.join(onPath, programName));
  const configured = standInCopy(path.join(tempDir("configured"), programName));
  // The system-wide install, where this machine has one, comes before PATH.
  const installed = systemWide === "quillvane" ? undefined : systemWide;
  const cases: { name: string; PATH: string; setting?: string; command: string | undefined }[] = [
    { name: "the setting", PATH: onPath, setting: configured, command: configured },
    { name: "found on PATH", PATH: onPath, command: installed ?? found },
    { name: "nowhere", PATH: tempDir("empty"), command: installed },
  ];
  for (const c of cases) {
    const restore = withEnv({ PATH: c.PATH });
    try {
      const { provider } = activateOn("1.101.0");
      if (c.setting) fake.settings.user["quillvane.binaryPath"] = c.setting;
      const expected = c.command === undefined ? [] : [definition(c.command)];
      assert.deepStrictEqual(await listed(provider), expected, c.name);
      if (c.command !== undefined) continue;
      // A definition the editor kept from before is not started, and the
      // user is told what is missing.
      assert.strictEqual(await provider?.resolveMcpServerDefinition?.(definition(found), token), undefined, c.name);
      assert.deepStrictEqual(fake.recorded.notifications, [
        { kind: "error", message: backendMissingText, buttons: ["Install", "Locate…"] },
      ]);
    } finally {
      restore();
    }
  }
});

test("nothing listed while the first folder's .vscode/mcp.json has our server, which the editor lists itself", async () => {
  const root = tempDir("ws");
  const second = tempDir("ws2");
  const file = path.join(root, ".vscode", "mcp.json");
  const { provider } = activateOn("1.101.0", [root, second]);
  fake.settings.user["quillvane.binaryPath"] = standInCopy(path.join(tempDir("tool"), programName));
  const ours = [definition(fake.settings.user["quillvane.binaryPath"] as string)];

  // `file`: the file's text, or a folder in its place when null.
  const cases: { name: string; file?: string | null; inSecond?: boolean; expected: McpStdioServerDefinition[] }[] = [
    { name: "no file", expected: ours },
    { name: "our entry", file: ourEntry, expected: [] },
    {
      name: "our entry among comments and trailing commas",
      file: '// team servers\n{\n  "servers": {\n    /* ours */ "quillvane": {"command": "q",},\n  },\n}\n',
      expected: [],
    },
    {
      name: "other servers only",
      file: '{"servers": {"git": {"command": "uvx", "args": ["mcp-server-git"]}}}',
      expected: ours,
    },
    { name: "another client's key", file: '{"mcpServers": {"quillvane": {"command": "quillvane"}}}', expected: ours },
    { name: "not an object", file: '{"servers": ["quillvane"]}', expected: ours },
    { name: "servers null", file: '{"servers": null, "quillvane": {}}', expected: ours },
    {
      name: "a later servers member replaces the one with our entry",
      file: '{"servers": {"quillvane": {"command": "q"}}, "servers": {}}',
      expected: ours,
    },
    {
      name: "our name deeper down, or as a value",
      file: '{"servers": {"git": {"env": {"quillvane": "1"}, "args": ["quillvane"]}}, "x": {"servers": {"quillvane": 1}}}',
      expected: ours,
    },
    {
      name: "our entry in a file cut short",
      file: '{"inputs": [], "servers": {"git": {}, "quillvane": {"command": "q"',
      expected: [],
    },
    { name: "a folder in the file's place, unreadable", file: null, expected: ours },
    { name: "our entry in the second folder only", file: ourEntry, inSecond: true, expected: ours },
  ];
  for (const c of cases) {
    fs.rmSync(path.join(root, ".vscode"), { recursive: true, force: true });
    fs.rmSync(path.join(second, ".vscode"), { recursive: true, force: true });
    if (c.file !== undefined) {
      const target = c.inSecond ? path.join(second, ".vscode", "mcp.json") : file;
      fs.mkdirSync(c.file === null ? target : path.dirname(target), { recursive: true });
      if (c.file !== null) fs.writeFileSync(target, c.file);
    }
    assert.deepStrictEqual(await listed(provider), c.expected, c.name);
  }
});

test(
  "a FIFO or a link out of the workspace at .vscode/mcp.json is not read: the server is listed",
  { skip: process.platform === "win32" && "FIFOs and symbolic links" },
  async () => {
    const root = tempDir("ws");
    const file = path.join(root, ".vscode", "mcp.json");
    const { provider } = activateOn("1.101.0", [root]);
    fake.settings.user["quillvane.binaryPath"] = standInCopy(path.join(tempDir("tool"), programName));
    const ours = [definition(fake.settings.user["quillvane.binaryPath"] as string)];
    fs.mkdirSync(path.dirname(file));
    // Reading a FIFO with no writer would block the extension host for good.
    execFileSync("mkfifo", [file]);
    assert.deepStrictEqual(await listed(provider), ours, "FIFO");
    fs.rmSync(file);
    const outside = path.join(tempDir("elsewhere"), "mcp.json");
    fs.writeFileSync(outside, ourEntry);
    fs.symlinkSync(outside, file);
    assert.deepStrictEqual(await listed(provider), ours, "link out of the workspace");
  },
);

test("the editor is asked to list again when quillvane.binaryPath or the workspace file changes", async () => {
  const root = tempDir("ws");
  const { context, provider } = activateOn("1.101.0", [root]);
  fake.settings.user["quillvane.binaryPath"] = standInCopy(path.join(tempDir("tool"), programName));
  assert.ok(provider?.onDidChangeMcpServerDefinitions);
  let asked = 0;
  provider.onDidChangeMcpServerDefinitions(() => asked++);

  fake.changeSetting("quillvane.tokenBudget");
  assert.strictEqual(asked, 0, "another setting");
  fake.changeSetting("quillvane.binaryPath");
  assert.strictEqual(asked, 1);

  // The editor's first request sets up one watcher, on the first folder's
  // file and the folder holding it.
  assert.strictEqual(fake.recorded.watchers.length, 0, "none at activation");
  assert.strictEqual((await listed(provider)).length, 1);
  await listed(provider);
  const [watcher] = fake.recorded.watchers;
  const [folder] = fake.workspace.workspaceFolders ?? [];
  assert.strictEqual(fake.recorded.watchers.length, 1);
  assert.deepStrictEqual(watcher.pattern, new fake.RelativePattern(folder, "{.vscode,.vscode/mcp.json}"));
  const file = path.join(root, ".vscode", "mcp.json");
  fs.mkdirSync(path.dirname(file));
  fs.writeFileSync(file, ourEntry);
  watcher.report("create", fake.Uri.file(file));
  assert.strictEqual(asked, 2);
  assert.deepStrictEqual(await listed(provider), []);
  watcher.report("change", fake.Uri.file(file));
  assert.strictEqual(asked, 3);
  fs.rmSync(file);
  watcher.report("delete", fake.Uri.file(file));
  assert.strictEqual(asked, 4);
  assert.strictEqual((await listed(provider)).length, 1);

  // Once the editor disposes what we registered, nothing is asked.
  for (const d of context.subscriptions) d.dispose();
  fake.changeSetting("quillvane.binaryPath");
  watcher.report("create", fake.Uri.file(file));
  assert.strictEqual(asked, 4);
});

test("no workspace folder: no watcher, the setting still asks", async () => {
  const { provider } = activateOn("1.101.0");
  let asked = 0;
  provider?.onDidChangeMcpServerDefinitions?.(() => asked++);
  await listed(provider);
  assert.deepStrictEqual(fake.recorded.watchers, []);
  fake.changeSetting("quillvane.binaryPath");
  assert.strictEqual(asked, 1);
});

test("at each start the program is found again; a batch file is refused and the server not started", async () => {
  const { provider } = activateOn("1.101.0");
  assert.ok(provider?.resolveMcpServerDefinition);
  const first = standInCopy(path.join(tempDir("first"), programName));
  const moved = standInCopy(path.join(tempDir("moved"), programName));
  fake.settings.user["quillvane.binaryPath"] = first;
  const [server] = await listed(provider);
  assert.strictEqual(server.command, first);

  fake.settings.user["quillvane.binaryPath"] = moved;
  const resolved = await provider.resolveMcpServerDefinition(server, token);
  assert.strictEqual(resolved, server, "the editor's own definition, updated");
  assert.deepStrictEqual(resolved, definition(moved));

  const batch = path.join(tempDir("batch"), "quillvane.cmd");
  fs.writeFileSync(batch, "@echo off\r\n");
  fake.settings.user["quillvane.binaryPath"] = batch;
  assert.strictEqual(await provider.resolveMcpServerDefinition(server, token), undefined);
  assert.deepStrictEqual(fake.recorded.notifications, [
    { kind: "error", message: batchFileRefusal(batch), buttons: [] },
  ]);
});
