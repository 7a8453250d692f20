import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import * as vm from "vm";
import { test } from "node:test";
import {
  channel,
  extensionRoot,
  fake,
  freshEditor,
  messages,
  openWorkspace,
  searchPathOnly,
  standIn,
  standInCopy,
  tempDir,
  useStandIn,
  waitFor,
} from "./support/editor";
import { pageText } from "./support/pageText";
import { fakeWebviewView } from "./support/webviewView";
import type * as vscode from "vscode";
import { QuillVaneViewProvider } from "../src/controlCenter";
import type { PageParts } from "../src/core/controlCenterPage";
import { checkHardwareHealth } from "../src/hardwareHealth";
import { autoConfigureAIEnvironments } from "../src/mcp/registration";

// The provider in a fake view, and the parts it last posted, as read.
function resolveView(options: { prepare?: () => void } = {}) {
  options.prepare?.();
  const output = channel();
  const uri = fake.Uri.file(extensionRoot);
  const provider = new QuillVaneViewProvider(uri as unknown as vscode.Uri, output);
  const fakeView = fakeWebviewView();
  provider.resolveWebviewView(fakeView.view as vscode.WebviewView);
  const posted = fakeView.posted as PageParts[];
  const last = (): PageParts | undefined => posted[posted.length - 1];
  return {
    ...fakeView,
    provider,
    uri,
    output,
    posted,
    card: () => pageText(last()?.card ?? ""),
    badge: () => pageText(last()?.badge ?? ""),
    mcp: () => pageText(last()?.mcp ?? ""),
  };
}

const buttons: { caption: string; type: string; emoji: number[]; className: string }[] = [
  { caption: "⚡ Slice Active File Context", type: "slice", emoji: [0x26a1], className: "btn" },
  { caption: "📋 Copy Sliced Context", type: "copy", emoji: [0x1f4cb], className: "btn btn-secondary" },
  { caption: "🛠️ Autonomous Bug Repair", type: "repair", emoji: [0x1f6e0, 0xfe0f], className: "btn btn-secondary" },
  { caption: "📊 GPU &amp; VRAM Status", type: "health", emoji: [0x1f4ca], className: "btn btn-secondary" },
  { caption: "🔌 Setup MCP Config", type: "mcp", emoji: [0x1f50c], className: "btn btn-secondary" },
];

test("without a backend: Not found with Install and Locate…, which run their commands; nothing is started", async () => {
  freshEditor();
  searchPathOnly();
  const ran: string[] = [];
  for (const command of ["quillvane.installBackend", "quillvane.locateBackend"]) {
    fake.commands.registerCommand(command, () => ran.push(command));
  }
  const { card, post } = resolveView();
  await waitFor("the card", () => card().startsWith("Backend:Not foundInstallLocate…"));
  assert.match(card(), /Hardware:unknown/);
  await post({ type: "install" });
  await post({ type: "locate" });
  assert.deepStrictEqual(ran, ["quillvane.installBackend", "quillvane.locateBackend"]);
});

test("the page: its policy, header, card, the MCP section and the buttons in order", () => {
  freshEditor();
  searchPathOnly();
  const { provider, webview, uri } = resolveView();
  const html = provider._getHtmlForWebview();
  assert.deepStrictEqual(webview.options, { enableScripts: true, localResourceRoots: [uri] });
  assert.match(html, /^<!DOCTYPE html>\n<html lang="en">/);
  assert.match(html, /<meta charset="UTF-8">/);
  assert.match(html, /<meta name="viewport" content="width=device-width, initial-scale=1.0">/);
  const nonce = /script-src 'nonce-([0-9a-f]{32})'/.exec(html)?.[1];
  assert.ok(nonce, "a nonce for the script");
  assert.notStrictEqual(/script-src 'nonce-([0-9a-f]{32})'/.exec(webview.html)?.[1], nonce, "a new nonce per page");
  assert.match(
    html,
    /<div class="header">\s*<h1 class="title">QuillVane Engine<\/h1>\s*<span class="badge" id="badge">&#60; 1,200 Tokens<\/span>\s*<\/div>/,
  );
  const labels = [...html.matchAll(/<div class="meta-row"><span>([^<]*)<\/span>/g)].map((m) => m[1]);
  assert.deepStrictEqual(labels, ["Backend:", "Hardware:", "CPG Graph:", "Token Budget:", "Daemon:"]);
  assert.match(html, /<h2 class="section" id="mcp-heading">MCP servers<\/h2>/);
  const found = [...html.matchAll(/<button class="([^"]*)" data-message="([a-z]+)">([^<]*)<\/button>/g)].map((m) => ({
    className: m[1],
    type: m[2],
    caption: m[3],
  }));
  assert.deepStrictEqual(found, [
    // The backend is not found: its two ways to get it, in the card.
    { className: "link-btn", type: "install", caption: "Install" },
    { className: "link-btn", type: "locate", caption: "Locate…" },
    { className: "btn btn-secondary", type: "register", caption: "Register" },
    { className: "btn btn-secondary", type: "remove", caption: "Remove" },
    ...buttons.map(({ className, type, caption }) => ({ className, type, caption })),
  ]);
  for (const b of buttons)
    assert.deepStrictEqual(Array.from(b.caption, (c) => c.codePointAt(0)).slice(0, b.emoji.length), b.emoji, b.caption);
});

test("the page's script: each button posts its type through the API acquired once; only parts messages change the page", () => {
  freshEditor();
  searchPathOnly();
  const { provider } = resolveView();
  const html = provider._getHtmlForWebview();
  const posted: unknown[] = [];
  let acquired = 0;
  const on: Record<string, (event: unknown) => void> = {};
  const elements: Record<string, { innerHTML: string }> = {
    badge: { innerHTML: "" },
    card: { innerHTML: "" },
    mcp: { innerHTML: "" },
  };
  const page = vm.createContext({
    acquireVsCodeApi: () => {
      acquired++;
      return { postMessage: (message: unknown) => posted.push(message) };
    },
    document: {
      addEventListener: (name: string, listener: (event: unknown) => void) => (on[`document ${name}`] = listener),
      getElementById: (id: string) => elements[id],
    },
    window: {
      addEventListener: (name: string, listener: (event: unknown) => void) => (on[`window ${name}`] = listener),
    },
  });
  const script = /<script nonce="[0-9a-f]+">([\s\S]*)<\/script>/.exec(html);
  assert.ok(script, "the page has a script");
  vm.runInContext(script[1], page);
  const types = [...html.matchAll(/data-message="([a-z]+)"/g)].map((m) => m[1]);
  // A click anywhere is heard once; it counts when it lands in a button.
  const click = (message: string | undefined) =>
    on["document click"]({
      target: { closest: () => (message === undefined ? null : { dataset: { message } }) },
    });
  for (const type of types) click(type);
  click(undefined);
  assert.strictEqual(acquired, 1);
  assert.deepStrictEqual(
    JSON.parse(JSON.stringify(posted)),
    types.map((type) => ({ type })),
  );
  assert.deepStrictEqual(types, ["install", "locate", "register", "remove", ...buttons.map((b) => b.type)]);

  on["window message"]({ data: { type: "parts", badge: "b", card: "c", mcp: "m" } });
  for (const data of [null, "parts", { type: "other", card: "x" }, { type: "parts", card: 7 }])
    on["window message"]({ data });
  assert.deepStrictEqual(JSON.parse(JSON.stringify(elements)), {
    badge: { innerHTML: "b" },
    card: { innerHTML: "c" },
    mcp: { innerHTML: "m" },
  });
});

test("the card with a backend: its path with ~ and its version; device and VRAM once its report is in", async () => {
  const home = freshEditor();
  searchPathOnly();
  const calls = useStandIn("mcp-handshake");
  const name = path.basename(standIn);
  fake.settings.user["quillvane.binaryPath"] = standInCopy(path.join(home, "bin", name));
  const { card } = resolveView();
  assert.match(card(), new RegExp(`^Backend:${escapeRegExp(path.join("~", "bin", name))} — checking…`));
  await waitFor("the version", () => card().includes(" — 0.0.0"));
  await waitFor("the hardware", () =>
    card().includes("Hardware:NVIDIA GeForce RTX 3050 Laptop GPU, 3.1 GiB free / 4.0 GiB"),
  );
  // The stand-in also logs the requests it reads, without an argv.
  assert.deepStrictEqual(
    calls()
      .filter((c) => "argv" in c)
      .map((c) => c.argv)
      .sort(),
    [["info"], ["mcp"]],
  );
});

test("the backend is checked again when the program found changes, and not when it stays", async () => {
  const home = freshEditor();
  searchPathOnly();
  const calls = useStandIn("mcp-handshake");
  const { card, showAgain } = resolveView();
  await waitFor("the first answer", () => card().includes(" — 0.0.0"));
  showAgain();
  const other = standInCopy(path.join(home, "other", path.basename(standIn)));
  const checks = () => calls().filter((c) => "argv" in c && c.argv[0] === "mcp").length;
  assert.strictEqual(checks(), 1);
  fake.settings.user["quillvane.binaryPath"] = other;
  showAgain();
  assert.match(card(), /checking…/);
  await waitFor("the second answer", () => card().includes(" — 0.0.0"));
  assert.strictEqual(checks(), 2);
});

test("a program that does not answer: did not start, with the reason; a failed report leaves the hardware unknown", async () => {
  freshEditor();
  searchPathOnly();
  useStandIn("fail");
  const output = channel();
  // The health command's failed run.
  await checkHardwareHealth(output);
  await waitFor("the warning", () => messages().some((m) => m.startsWith("Could not retrieve hardware status: ")));
  const view = resolveView();
  await waitFor("the reason", () => view.card().includes(" — did not start: exited with status 3"));
  assert.match(view.card(), /Hardware:unknown/);
  // The view's own run fails the same way, and says so where the command does.
  await waitFor("the view's failed run", () => view.output.lines.some((l) => l.startsWith("[Error] ")));
});

test("the budget follows the setting, in the card and the badge", async () => {
  freshEditor();
  searchPathOnly();
  const { card, badge } = resolveView();
  assert.match(card(), /Token Budget:1,200 max/);
  assert.strictEqual(badge(), "< 1,200 Tokens");
  fake.settings.user["quillvane.tokenBudget"] = 4000;
  fake.changeSetting("quillvane.tokenBudget");
  assert.match(card(), /Token Budget:4,000 max/);
  assert.strictEqual(badge(), "< 4,000 Tokens");
});

test("the MCP list: read when shown, and again after Register and after Remove, wherever they ran", async () => {
  const home = freshEditor();
  searchPathOnly();
  useStandIn("mcp-handshake");
  const cursor = path.join(home, ".cursor", "mcp.json");
  fs.mkdirSync(path.dirname(cursor));
  const { mcp, post } = resolveView();
  await waitFor("the list", () => mcp() === `Cursor (${cursor})Not registered`);
  await post({ type: "register" });
  await waitFor("Registered", () => mcp() === `Cursor (${cursor})Registered`);
  await post({ type: "remove" });
  await waitFor("removed", () => mcp() === `Cursor (${cursor})Not registered`);
  assert.deepStrictEqual(messages(), [
    "🎉 QuillVane successfully configured for Claude Desktop & Cursor (1 locations)!",
    "QuillVane removed its MCP server from 1 location(s). It is registered again at the next start unless quillvane.autoRegisterMCP is off.",
  ]);
  // A pass from the command palette or the quick menu: the open view follows.
  await autoConfigureAIEnvironments(channel());
  await waitFor("registered from elsewhere", () => mcp() === `Cursor (${cursor})Registered`);
});

test("the editor's own list, on editors that have one: Listed, or not while the workspace's file holds our server", async () => {
  const cases: { version: string; file?: string; found: boolean; want: string | undefined }[] = [
    { version: "1.100.3", found: true, want: undefined },
    { version: "1.101.0", found: true, want: "Listed" },
    { version: "1.101.0", found: false, want: "Not listed (quillvane not found)" },
    {
      version: "1.139.1",
      found: true,
      file: '{"servers": {"quillvane": {"command": "quillvane"}}, // ours\n}',
      want: "Not listed (in .vscode/mcp.json)",
    },
    { version: "1.139.1", found: true, file: '{"servers": {"other": {}}}', want: "Listed" },
  ];
  for (const c of cases) {
    freshEditor();
    searchPathOnly();
    if (c.found) useStandIn("mcp-handshake");
    fake.setVersion(c.version);
    const root = tempDir("ws");
    openWorkspace(root);
    if (c.file !== undefined) {
      fs.mkdirSync(path.join(root, ".vscode"));
      fs.writeFileSync(path.join(root, ".vscode", "mcp.json"), c.file);
    }
    const view = resolveView();
    await waitFor("the list", () => view.posted.some((p) => !p.mcp.includes("Reading")));
    const row = /<li class="mcp-row" title="The editor&#39;s own MCP server list">(.*)<\/li>/.exec(
      view.posted[view.posted.length - 1].mcp,
    );
    assert.strictEqual(
      row ? pageText(row[1]) : undefined,
      c.want && `VS Code (editor list)${c.want}`,
      `${c.version} ${c.file ?? ""}`,
    );
  }
});

test("messages run the same actions as the commands; other messages are ignored", async () => {
  const cases: { message: unknown; effect: () => boolean; noWorkspace?: boolean }[] = [
    { message: { type: "slice" }, effect: () => messages()[0] === "QuillVane requires an open workspace folder." },
    { message: { type: "copy" }, effect: () => messages()[0] === "QuillVane requires an open workspace folder." },
    { message: { type: "repair" }, effect: () => messages()[0] === "QuillVane requires an open workspace." },
    {
      message: { type: "health" },
      effect: () => messages()[0]?.startsWith("QuillVane Hardware Status: NVIDIA GeForce RTX 3050") ?? false,
    },
    {
      message: { type: "mcp" },
      effect: () => messages()[0] === "QuillVane MCP is already configured in all active AI environments.",
    },
    {
      message: { type: "register" },
      effect: () => messages()[0] === "QuillVane MCP is already configured in all active AI environments.",
    },
    {
      message: { type: "remove" },
      effect: () => messages()[0] === "QuillVane has no MCP registration of its own to remove.",
    },
  ];
  for (const c of cases) {
    freshEditor();
    const { post } = resolveView({ prepare: () => useStandIn("mcp-handshake") });
    await waitFor("the first check", () => fake.recorded.notifications.length === 0);
    await post(c.message);
    await waitFor(`the effect of ${JSON.stringify(c.message)}`, c.effect);
  }

  freshEditor();
  searchPathOnly();
  const { post, output } = resolveView();
  const calls = useStandIn();
  // Each post completes with its action's handler, and every action leaves a
  // trace before its first wait, so there is nothing left to wait for.
  for (const message of [{ type: "proxy" }, { type: "SLICE" }, {}, null, "slice", 7]) await post(message);
  assert.deepStrictEqual(
    [
      fake.recorded.notifications,
      fake.recorded.terminals,
      fake.recorded.inputBoxes,
      fake.recorded.progress,
      output.lines,
      calls(),
    ],
    [[], [], [], [], [], []],
  );
});

test("a second press before the first action ends starts a second run", async () => {
  freshEditor();
  searchPathOnly();
  const { post } = resolveView();
  const calls = useStandIn("long");
  const root = tempDir("ws");
  fs.mkdirSync(path.join(root, "src"));
  openWorkspace(root);
  const first = post({ type: "slice" });
  const second = post({ type: "slice" });
  await waitFor("two runs", () => calls().length === 2);
  await Promise.all([first, second]);
  assert.strictEqual(messages().length, 2);
});

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}
