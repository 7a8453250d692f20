// Install and Locate…: the task that installs quillvane-ai and what follows
// its end, and the program the user picks.
import * as assert from "assert";
import * as fs from "fs";
import * as os from "os";
import * as path from "path";
import { test } from "node:test";
import {
  afterActivation,
  batchFileRefusal,
  Extension,
  extensionContext,
  fake,
  freshEditor,
  messages,
  searchPathOnly,
  standIn,
  standInCopy,
  tempDir,
  waitFor,
  windowsOnly,
} from "./support/editor";

import type { McpServerDefinitionProvider } from "../src/mcp/serverApi";

const extension = require("../src/extension") as Extension;

const posixOnly = process.platform === "win32" ? { skip: "the stand-in installers are /bin/sh scripts" } : {};
const noInstaller =
  "QuillVane found neither uv nor pipx to install quillvane-ai. Install one of them, or pick the quillvane program with Locate…";
const missingTooltip = "QuillVane: the quillvane tool was not found";

// An installer that logs its working folder and arguments, puts the stand-in
// backend at `installs` when given (a link, so that it finds its packages),
// and exits with `status`.
function installer(log: string, status: number, installs?: string): string {
  const copy = installs ? `/bin/mkdir -p '${path.dirname(installs)}' && /bin/ln -s '${standIn}' '${installs}'\n` : "";
  return `#!/bin/sh\nprintf '%s\\n' "$PWD" "$@" > '${log}'\n${copy}exit ${status}\n`;
}

async function activate(): Promise<fake.FakeChannel> {
  extension.activate(extensionContext());
  await afterActivation();
  fake.recorded.notifications = [];
  return fake.recorded.channels[0];
}

function statusTooltip(): string | undefined {
  return fake.recorded.statusBarItems[fake.recorded.statusBarItems.length - 1].tooltip;
}

test(
  "Install runs uv as a task from the home folder; found and answering, the tool is used at once",
  posixOnly,
  async () => {
    const home = freshEditor();
    const log = path.join(tempDir("log"), "uv.txt");
    const installed = path.join(home, ".local", "bin", "quillvane");
    const bin = searchPathOnly({ uv: installer(log, 0, installed), pipx: installer(log, 9) });
    delete process.env.QUILLVANE_STANDIN_SCENARIO;
    fake.setVersion("1.101.0");
    const output = await activate();
    assert.strictEqual(statusTooltip(), missingTooltip);
    const mcpList = fake.recorded.mcpProviders.get("quillvane.mcpServers") as McpServerDefinitionProvider | undefined;
    assert.ok(mcpList?.onDidChangeMcpServerDefinitions, "the editor's MCP list has our provider");
    let listAgain = 0;
    mcpList.onDidChangeMcpServerDefinitions(() => listAgain++);
    // A client appears after activation: the pass that follows the install
    // writes to it.
    fs.mkdirSync(path.join(home, ".cursor"));

    await fake.commands.executeCommand("quillvane.installBackend");
    const [task] = fake.recorded.tasks;
    const run = task.execution as fake.ProcessExecution;
    assert.deepStrictEqual(
      [task.name, task.source, task.scope, task.definition, run.process, run.args, run.options?.cwd],
      [
        "Install quillvane-ai",
        "QuillVane",
        fake.TaskScope.Global,
        { type: "quillvane" },
        path.join(bin, "uv"),
        ["tool", "install", "quillvane-ai"],
        os.homedir(),
      ],
    );
    assert.strictEqual(task.presentationOptions.reveal, fake.TaskRevealKind.Always);

    await waitFor("the found message", () => messages().length > 0);
    assert.deepStrictEqual(fake.recorded.notifications, [
      { kind: "information", message: `QuillVane found quillvane at ${installed}.`, buttons: [] },
    ]);
    assert.deepStrictEqual(fs.readFileSync(log, "utf8").split("\n"), [home, "tool", "install", "quillvane-ai", ""]);
    assert.strictEqual(statusTooltip(), "QuillVane: In-Memory AST Context Slicer (<1,200 Tokens)");
    await waitFor("the registration pass", () =>
      output.lines.includes(`[QuillVane] Auto-registered MCP server in: ${path.join(home, ".cursor", "mcp.json")}`),
    );
    assert.strictEqual(fake.recorded.progress[0].title, `QuillVane: Checking ${installed}…`);
    assert.strictEqual(listAgain, 1, "the editor's MCP list is asked again");
    extension.deactivate();
  },
);

test("Install's other ends: not found, found but not answering, a failed install", posixOnly, async () => {
  const cases: {
    name: string;
    status: number;
    installs: boolean;
    scenario?: string;
    want: (p: string) => fake.Notification;
  }[] = [
    {
      name: "installed where it is not looked for",
      status: 0,
      installs: false,
      want: () => ({
        kind: "warning",
        message: "quillvane-ai was installed, but QuillVane cannot find the quillvane program. Pick it with Locate…",
        buttons: ["Locate…"],
      }),
    },
    {
      name: "installed, but it does not answer",
      status: 0,
      installs: true,
      scenario: "fail",
      want: (program) => ({
        kind: "error",
        message: `QuillVane could not start ${program}: exited with status 3: quillvane: backend failure (stand-in)`,
        buttons: [],
      }),
    },
    {
      name: "the installer failed",
      status: 7,
      installs: false,
      want: () => ({
        kind: "error",
        message: "Installing quillvane-ai failed (exit status 7). See the terminal for details.",
        buttons: [],
      }),
    },
  ];
  for (const c of cases) {
    const home = freshEditor();
    const installed = path.join(home, ".local", "bin", "quillvane");
    searchPathOnly({
      pipx: installer(path.join(tempDir("log"), "pipx.txt"), c.status, c.installs ? installed : undefined),
    });
    process.env.QUILLVANE_STANDIN_SCENARIO = c.scenario ?? "default";
    const output = await activate();
    fs.mkdirSync(path.join(home, ".cursor"));
    fake.answers.message = (n) => (n.buttons.includes("Locate…") ? "Locate…" : undefined);
    await fake.commands.executeCommand("quillvane.installBackend");
    await waitFor(c.name, () => messages().length > 0);
    assert.deepStrictEqual(fake.recorded.notifications, [c.want(installed)], c.name);
    // Locate… opens the picker; nothing was registered.
    await waitFor("the picker", () => fake.recorded.openDialogs.length === (c.installs ? 0 : c.status === 0 ? 1 : 0));
    assert.ok(!output.lines.some((line) => line.includes("Auto-registered")), c.name);
    assert.strictEqual(statusTooltip() === missingTooltip, !c.installs, c.name);
    extension.deactivate();
  }
  delete process.env.QUILLVANE_STANDIN_SCENARIO;
});

test("Install without an installer: the error with Locate…, and no task", async () => {
  freshEditor();
  const bin = searchPathOnly();
  // A Python in the workspace's settings is never run.
  fake.settings.workspace["quillvane.pythonPath"] = standInCopy(path.join(bin, "python3"));
  await activate();
  fake.answers.message = () => "Locate…";
  await fake.commands.executeCommand("quillvane.installBackend");
  assert.deepStrictEqual(fake.recorded.notifications, [{ kind: "error", message: noInstaller, buttons: ["Locate…"] }]);
  assert.deepStrictEqual(fake.recorded.tasks, []);
  await waitFor("the picker", () => fake.recorded.openDialogs.length === 1);
  extension.deactivate();
});

test("Install with the user's own Python: -m pip install, without --user", posixOnly, async () => {
  freshEditor();
  const log = path.join(tempDir("log"), "python.txt");
  const python = path.join(tempDir("venv"), "python");
  fs.writeFileSync(python, installer(log, 0), { mode: 0o755 });
  searchPathOnly();
  fake.settings.user["quillvane.pythonPath"] = python;
  await activate();
  await fake.commands.executeCommand("quillvane.installBackend");
  const run = fake.recorded.tasks[0].execution as fake.ProcessExecution;
  assert.deepStrictEqual([run.process, run.args], [python, ["-m", "pip", "install", "quillvane-ai"]]);
  await waitFor("the end of the task", () => messages().length > 0);
  extension.deactivate();
});

// On Windows the programs are found as the system finds them, with PATHEXT;
// each is a copy of the stand-in, which refuses the pip arguments, so the
// task ends with a status.
test("Windows: py, else python unless it is the store's alias; batch files never", windowsOnly, async () => {
  const cases: { name: string; files: string[]; want: string | undefined }[] = [
    { name: "py before python", files: ["a\\py.exe", "a\\python.exe"], want: "a\\py.exe" },
    { name: "python, and uv as a batch file", files: ["a\\uv.cmd", "b\\python.exe"], want: "b\\python.exe" },
    { name: "only the store's alias", files: ["Microsoft\\WindowsApps\\python.exe"], want: undefined },
  ];
  for (const c of cases) {
    freshEditor();
    const local = process.env.LOCALAPPDATA as string;
    const folders = new Set<string>();
    for (const file of c.files) {
      const full = path.join(local, file);
      if (file.endsWith(".cmd")) {
        fs.mkdirSync(path.dirname(full), { recursive: true });
        fs.writeFileSync(full, "@exit 0\r\n");
      } else standInCopy(full);
      folders.add(path.dirname(full));
    }
    searchPathOnly();
    process.env.PATH = [...folders].join(";");
    process.env.PATHEXT = ".COM;.EXE;.BAT;.CMD";
    await activate();
    await fake.commands.executeCommand("quillvane.installBackend");
    if (c.want === undefined) {
      assert.deepStrictEqual(messages(), [noInstaller], c.name);
      assert.deepStrictEqual(fake.recorded.tasks, [], c.name);
    } else {
      const run = fake.recorded.tasks[0].execution as fake.ProcessExecution;
      assert.deepStrictEqual(
        [run.process, run.args],
        [path.join(local, c.want), ["-m", "pip", "install", "--user", "quillvane-ai"]],
        c.name,
      );
      await waitFor("the end of the task", () => messages().length > 0);
      assert.match(messages()[0], /^Installing quillvane-ai failed \(exit status \d+\)\./, c.name);
    }
    extension.deactivate();
  }
});

test("Locate…: a batch file is refused and a program that does not answer is not kept", async () => {
  freshEditor();
  searchPathOnly();
  await activate();
  const batch = path.join(tempDir("tools"), "quillvane.cmd");
  fs.writeFileSync(batch, "@echo off\r\n");
  fake.answers.openDialog = () => [fake.Uri.file(batch)];
  await fake.commands.executeCommand("quillvane.locateBackend");
  assert.deepStrictEqual(messages(), [batchFileRefusal(batch)]);
  assert.deepStrictEqual(fake.recorded.progress, []);

  const program = standInCopy(path.join(tempDir("tools"), path.basename(standIn)));
  process.env.QUILLVANE_STANDIN_SCENARIO = "fail";
  fake.recorded.notifications = [];
  fake.answers.openDialog = () => [fake.Uri.file(program)];
  await fake.commands.executeCommand("quillvane.locateBackend");
  delete process.env.QUILLVANE_STANDIN_SCENARIO;
  assert.strictEqual(messages().length, 1);
  assert.match(messages()[0], new RegExp(`^QuillVane could not start ${escape(program)}: exited with status 3`));
  assert.strictEqual(fake.settings.user["quillvane.binaryPath"], undefined);
  assert.strictEqual(statusTooltip(), missingTooltip);

  // Dismissed: nothing.
  fake.recorded.notifications = [];
  fake.answers.openDialog = () => undefined;
  await fake.commands.executeCommand("quillvane.locateBackend");
  assert.deepStrictEqual(fake.recorded.notifications, []);
  extension.deactivate();
});

test("Locate…: the stand-in answers; it is kept in the user's settings and registered at once", async () => {
  const home = freshEditor();
  searchPathOnly();
  delete process.env.QUILLVANE_STANDIN_SCENARIO;
  const output = await activate();
  fs.mkdirSync(path.join(home, ".cursor"));
  fake.answers.openDialog = () => [fake.Uri.file(standIn)];
  await fake.commands.executeCommand("quillvane.locateBackend");
  const [options] = fake.recorded.openDialogs as {
    canSelectMany: boolean;
    canSelectFiles: boolean;
    filters?: unknown;
  }[];
  assert.deepStrictEqual(
    [options.canSelectFiles, options.canSelectMany, options.filters],
    [true, false, process.platform === "win32" ? { Programs: ["exe"] } : undefined],
  );
  assert.deepStrictEqual(fake.recorded.notifications, [
    { kind: "information", message: `QuillVane found quillvane at ${standIn}.`, buttons: [] },
  ]);
  assert.strictEqual(fake.settings.user["quillvane.binaryPath"], standIn);
  assert.strictEqual(fake.settings.workspace["quillvane.binaryPath"], undefined);
  assert.strictEqual(statusTooltip(), "QuillVane: In-Memory AST Context Slicer (<1,200 Tokens)");
  await waitFor("the registration pass", () =>
    output.lines.includes(`[QuillVane] Auto-registered MCP server in: ${path.join(home, ".cursor", "mcp.json")}`),
  );
  extension.deactivate();
});

function escape(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}
