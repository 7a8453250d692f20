// What the user sees while the backend tool is not found: the status bar, the
// quick menu's first row, the notice at activation and the actions' error.
import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import {
  afterActivation,
  Extension,
  extensionContext,
  fake,
  freshEditor,
  messages,
  openEditor,
  openWorkspace,
  searchPathOnly,
  standIn,
  tempDir,
  useStandIn,
  waitFor,
} from "./support/editor";

const extension = require("../src/extension") as Extension;
import { backendMissingText } from "../src/backend/backendMissing";
import { fakeWebviewView } from "./support/webviewView";

const normalTooltip = "QuillVane: In-Memory AST Context Slicer (<1,200 Tokens)";
const missingTooltip = "QuillVane: the quillvane tool was not found";
const installRow = "$(cloud-download) Install the quillvane Tool";
const noticeButtons = ["Install", "Locate…", "Don't Show Again"];

// A clean editor on a machine without the backend; returns the home folder.
function withoutBackend(): string {
  const home = freshEditor();
  searchPathOnly();
  return home;
}

function statusBar(): [string, string | undefined, string | undefined] {
  const item = fake.recorded.statusBarItems[fake.recorded.statusBarItems.length - 1];
  return [item.text, item.tooltip, item.backgroundColor?.id];
}

async function quickMenuLabels(): Promise<string[]> {
  fake.recorded.quickPicks = [];
  await fake.commands.executeCommand("quillvane.quickMenu");
  return fake.recorded.quickPicks[0].items.map((item) => (item as { label: string }).label);
}

// Lets the promise callbacks that follow a message's answer run.
const settle = () => new Promise((resolve) => setImmediate(resolve));

test("not found: warning colours, the install row first; both follow quillvane.binaryPath at once", async () => {
  const home = withoutBackend();
  extension.activate(extensionContext());
  await afterActivation();
  assert.deepStrictEqual(statusBar(), [
    "$(circuit-board) QuillVane",
    missingTooltip,
    "statusBarItem.warningBackground",
  ]);
  const labels = await quickMenuLabels();
  assert.strictEqual(labels[0], installRow);
  assert.strictEqual(labels.length, 8);

  const output = fake.recorded.channels[0];
  // A client that appears now gets its entry from the pass that follows.
  fs.mkdirSync(path.join(home, ".cursor"));
  fake.settings.user["quillvane.binaryPath"] = standIn;
  fake.changeSetting("quillvane.binaryPath");
  assert.deepStrictEqual(statusBar(), ["$(circuit-board) QuillVane", normalTooltip, undefined]);
  assert.ok(!(await quickMenuLabels()).includes(installRow));
  // A quiet registration pass ran on the change.
  await waitFor("the registration pass", () =>
    output.lines.includes(`[QuillVane] Auto-registered MCP server in: ${path.join(home, ".cursor", "mcp.json")}`),
  );
  assert.deepStrictEqual(
    messages().filter((m) => m !== backendMissingText),
    [],
  );

  fake.settings.user["quillvane.binaryPath"] = path.join(tempDir("gone"), "quillvane");
  fake.changeSetting("quillvane.binaryPath");
  assert.deepStrictEqual(statusBar(), [
    "$(circuit-board) QuillVane",
    missingTooltip,
    "statusBarItem.warningBackground",
  ]);
  assert.strictEqual((await quickMenuLabels())[0], installRow);
  // The notice is for activation only.
  assert.strictEqual(messages().filter((m) => m === backendMissingText).length, 1);
  extension.deactivate();
});

test("found at activation: no notice, the usual status bar and menu", async () => {
  freshEditor();
  searchPathOnly();
  useStandIn();
  extension.activate(extensionContext());
  await afterActivation();
  await settle();
  assert.deepStrictEqual(fake.recorded.notifications, []);
  assert.deepStrictEqual(statusBar(), ["$(circuit-board) QuillVane", normalTooltip, undefined]);
  assert.ok(!(await quickMenuLabels()).includes(installRow));
  extension.deactivate();
});

test("the install row runs the installer", async () => {
  withoutBackend();
  extension.activate(extensionContext());
  await afterActivation();
  fake.recorded.notifications = [];
  fake.answers.quickPick = (items) => items.find((item) => item.label === installRow);
  await fake.commands.executeCommand("quillvane.quickMenu");
  assert.deepStrictEqual(messages(), [
    "QuillVane found neither uv nor pipx to install quillvane-ai. Install one of them, or pick the quillvane program with Locate…",
  ]);
  extension.deactivate();
});

test("the notice: once per window, its buttons, and never again after Don't Show Again", async () => {
  const state = new fake.Memento();
  withoutBackend();
  extension.activate(extensionContext(state));
  await afterActivation();
  assert.deepStrictEqual(fake.recorded.notifications, [
    { kind: "warning", message: backendMissingText, buttons: noticeButtons },
  ]);
  extension.deactivate();

  // Dismissed: it comes back in the next window.
  withoutBackend();
  extension.activate(extensionContext(state));
  await afterActivation();
  assert.strictEqual(messages().length, 1);
  extension.deactivate();

  // Its buttons run the commands.
  withoutBackend();
  fake.answers.message = (n) => (n.message === backendMissingText ? "Locate…" : undefined);
  extension.activate(extensionContext(state));
  await afterActivation();
  await settle();
  assert.strictEqual(fake.recorded.openDialogs.length, 1);
  extension.deactivate();

  withoutBackend();
  fake.answers.message = (n) => (n.message === backendMissingText ? "Don't Show Again" : undefined);
  extension.activate(extensionContext(state));
  await afterActivation();
  await settle();
  extension.deactivate();
  assert.deepStrictEqual(fake.recorded.openDialogs, []);

  withoutBackend();
  extension.activate(extensionContext(state));
  await afterActivation();
  await settle();
  assert.deepStrictEqual(fake.recorded.notifications, []);
  extension.deactivate();

  // The choice is the user's, not the window's.
  withoutBackend();
  extension.activate(extensionContext(new fake.Memento()));
  await afterActivation();
  assert.deepStrictEqual(messages(), [backendMissingText]);
  extension.deactivate();
});

// Each action, from the palette or the Control Center, instead of running.
const actions: { name: string; run: () => Promise<unknown> }[] = [
  { name: "slice", run: () => fake.commands.executeCommand("quillvane.sliceActiveFile") },
  { name: "copy", run: () => fake.commands.executeCommand("quillvane.copySlicedContext") },
  { name: "repair", run: () => fake.commands.executeCommand("quillvane.repairIssue") },
  { name: "hardware health", run: () => fake.commands.executeCommand("quillvane.hardwareHealth") },
  { name: "proxy", run: () => fake.commands.executeCommand("quillvane.launchProxy") },
  { name: "Control Center slice", run: () => postToControlCenter("slice") },
  { name: "Control Center health", run: () => postToControlCenter("health") },
];

function postToControlCenter(type: string): Promise<unknown> {
  const provider = fake.recorded.providers.get("quillvane.controlCenter") as {
    resolveWebviewView(view: unknown): void;
  };
  const view = fakeWebviewView();
  provider.resolveWebviewView(view.view);
  return view.post({ type });
}

test("an action with the tool missing shows the error with Install and Locate…, and starts nothing", async () => {
  for (const action of actions) {
    withoutBackend();
    const root = tempDir("ws");
    openWorkspace(root);
    openEditor(path.join(root, "a.py"));
    extension.activate(extensionContext());
    await afterActivation();
    const output = fake.recorded.channels[0];
    const before = [...output.lines];
    fake.recorded.notifications = [];
    await action.run();
    await settle();
    assert.deepStrictEqual(
      fake.recorded.notifications,
      [{ kind: "error", message: backendMissingText, buttons: ["Install", "Locate…"] }],
      action.name,
    );
    assert.deepStrictEqual(
      [fake.recorded.progress, fake.recorded.terminals, fake.recorded.inputBoxes, fake.recorded.tasks, output.lines],
      [[], [], [], [], before],
      action.name,
    );
    extension.deactivate();
  }
});

test("the error's Install button runs the installer", async () => {
  withoutBackend();
  openWorkspace(tempDir("ws"));
  extension.activate(extensionContext());
  await afterActivation();
  fake.answers.message = (n) => (n.message === backendMissingText && n.kind === "error" ? "Install" : undefined);
  await fake.commands.executeCommand("quillvane.hardwareHealth");
  await settle();
  assert.ok(messages().some((m) => m.startsWith("QuillVane found neither uv nor pipx")));
  extension.deactivate();
});
