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
  tempDir,
  useStandIn,
  waitFor,
} from "./support/editor";
import type * as vscode from "vscode";
import { QuillVaneViewProvider } from "../src/controlCenter";

function resolveView() {
  freshEditor();
  const output = channel();
  const uri = fake.Uri.file(extensionRoot);
  // The fakes hold what the provider uses of a Uri and a webview.
  const provider = new QuillVaneViewProvider(uri as unknown as vscode.Uri, output);
  const listeners: ((message: unknown) => unknown)[] = [];
  const webview: Pick<vscode.Webview, "options" | "html" | "onDidReceiveMessage"> = {
    options: {},
    html: "",
    onDidReceiveMessage(listener: (message: unknown) => unknown) {
      listeners.push(listener);
      // eslint-disable-next-line @typescript-eslint/no-unsafe-class-instance-assignment -- the provider only hands it on to be disposed
      return { dispose() {} };
    },
  };
  provider.resolveWebviewView({ webview } as unknown as vscode.WebviewView);
  return { provider, webview, uri, output, post: (message: unknown) => Promise.all(listeners.map((l) => l(message))) };
}

const buttons: { caption: string; type: string; emoji: number[]; className: string }[] = [
  { caption: "⚡ Slice Active File Context", type: "slice", emoji: [0x26a1], className: "btn" },
  { caption: "📋 Copy Sliced Context", type: "copy", emoji: [0x1f4cb], className: "btn btn-secondary" },
  { caption: "🛠️ Autonomous Bug Repair", type: "repair", emoji: [0x1f6e0, 0xfe0f], className: "btn btn-secondary" },
  { caption: "📊 GPU &amp; VRAM Status", type: "health", emoji: [0x1f4ca], className: "btn btn-secondary" },
  { caption: "🔌 Setup MCP Config", type: "mcp", emoji: [0x1f50c], className: "btn btn-secondary" },
];

test("the page: document frame, header, card and five buttons in order", () => {
  const { provider, webview, uri } = resolveView();
  const html = provider._getHtmlForWebview();
  assert.deepStrictEqual(webview.options, { enableScripts: true, localResourceRoots: [uri] });
  assert.strictEqual(webview.html, html);
  assert.match(html, /^<!DOCTYPE html>\n<html lang="en">/);
  assert.match(html, /<meta charset="UTF-8">/);
  assert.match(html, /<meta name="viewport" content="width=device-width, initial-scale=1.0">/);
  assert.doesNotMatch(html, /Content-Security-Policy/i);
  assert.strictEqual(html.match(/<style>/g)?.length, 1);
  assert.strictEqual(html.match(/<script>/g)?.length, 1);
  assert.match(
    html,
    /<div class="header">\s*<span class="title">QuillVane Engine<\/span>\s*<span class="badge">&lt; 1,200 Tokens<\/span>\s*<\/div>/,
  );
  const rows = [
    ...html.matchAll(/<div class="meta-row"><span>([^<]*)<\/span><span class="meta-val">([^<]*)<\/span><\/div>/g),
  ].map((m) => [m[1], m[2]]);
  assert.deepStrictEqual(rows, [
    ["Hardware:", "RTX 3050 (4GB)"],
    ["CPG Graph:", "In-Memory AST"],
    ["Token Budget:", "1,200 max"],
    ["Daemon:", "0 (Serverless)"],
  ]);
  assert.match(html, /<div class="card">\s*<div class="meta-row">/);
  const found = [...html.matchAll(/<button class="([^"]*)" onclick="send\('([a-z]+)'\)">([^<]*)<\/button>/g)].map(
    (m) => ({ className: m[1], type: m[2], caption: m[3] }),
  );
  assert.deepStrictEqual(
    found,
    buttons.map(({ className, type, caption }) => ({ className, type, caption })),
  );
  for (const b of buttons)
    assert.deepStrictEqual(Array.from(b.caption, (c) => c.codePointAt(0)).slice(0, b.emoji.length), b.emoji, b.caption);
});

test("each button posts its message type through the webview API, acquired once", () => {
  const { provider } = resolveView();
  const html = provider._getHtmlForWebview();
  const posted: unknown[] = [];
  let acquired = 0;
  const page = vm.createContext({
    acquireVsCodeApi: () => {
      acquired++;
      return { postMessage: (message: unknown) => posted.push(message) };
    },
  });
  const script = /<script>([\s\S]*)<\/script>/.exec(html);
  assert.ok(script, "the page has a script");
  vm.runInContext(script[1], page);
  for (const [, handler] of html.matchAll(/onclick="([^"]*)"/g)) vm.runInContext(handler, page);
  assert.strictEqual(acquired, 1);
  assert.deepStrictEqual(
    JSON.parse(JSON.stringify(posted)),
    buttons.map(({ type }) => ({ type })),
  );
});

test("messages run the same actions as the commands; other messages are ignored", async () => {
  const cases: { message: unknown; effect: () => boolean; noWorkspace?: boolean }[] = [
    {
      message: { type: "slice" },
      effect: () => messages()[0] === "QuillVane requires an open workspace folder.",
      noWorkspace: true,
    },
    {
      message: { type: "copy" },
      effect: () => messages()[0] === "QuillVane requires an open workspace folder.",
      noWorkspace: true,
    },
    {
      message: { type: "repair" },
      effect: () => messages()[0] === "QuillVane requires an open workspace.",
      noWorkspace: true,
    },
    {
      message: { type: "health" },
      effect: () => messages()[0]?.startsWith("QuillVane Hardware Status: NVIDIA GeForce RTX 3050") ?? false,
    },
    {
      message: { type: "mcp" },
      effect: () => messages()[0] === "QuillVane MCP is already configured in all active AI environments.",
    },
  ];
  for (const c of cases) {
    const { post } = resolveView();
    // Its MCP server answers without the SDK, so on every Node.
    useStandIn("mcp-handshake");
    await post(c.message);
    await waitFor(`the effect of ${JSON.stringify(c.message)}`, c.effect);
  }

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
