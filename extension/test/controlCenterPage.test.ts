import * as assert from "assert";
import { test } from "node:test";
import { escapeHtml, pageHtml, pageParts } from "../src/core/controlCenterPage";
import { displayPath } from "../src/core/displayPath";
import { hardwareSummary } from "../src/core/hardwareFields";
import { groupedTokenBudget } from "../src/core/tokenBudget";
import { pageText as shown } from "./support/pageText";

test("budget text: grouped by commas in thousands; none for a value the tool would refuse", () => {
  const cases: [unknown, string | undefined][] = [
    [1200, "1,200"],
    [4000, "4,000"],
    [1, "1"],
    [999, "999"],
    [1000000, "1,000,000"],
    [123456789, "123,456,789"],
    [0, undefined],
    [-4000, undefined],
    [1200.5, undefined],
    ["4000", undefined],
  ];
  for (const [value, want] of cases) assert.strictEqual(groupedTokenBudget(value), want, String(value));
  const card = (budget: unknown) =>
    shown(
      pageParts({ backend: { kind: "missing" }, hardware: undefined, budget: groupedTokenBudget(budget) }, []).card,
    );
  assert.match(card(4000), /Token Budget:4,000 max/);
  assert.match(card("x"), /Token Budget:not a positive whole number/);
  const badge = (budget: unknown) =>
    shown(
      pageParts({ backend: { kind: "missing" }, hardware: undefined, budget: groupedTokenBudget(budget) }, []).badge,
    );
  assert.strictEqual(badge(1200), "< 1,200 Tokens");
  assert.strictEqual(badge(0), "Token budget invalid");
});

test("escaping: markup, ampersands and quotes from the machine show as text", () => {
  assert.strictEqual(
    escapeHtml(`<b a="1" b='2'>&amp;</b>`),
    "&#60;b a=&#34;1&#34; b=&#39;2&#39;&#62;&#38;amp;&#60;/b&#62;",
  );
  const device = `RTX <img src=x onerror=alert(1)> & "Ti"`;
  const file = `/home/ana/.cursor/<script>alert('x')</script>&"/mcp.json`;
  const parts = pageParts(
    {
      backend: { kind: "failed", path: `~/bin/<q>&"quillvane"`, reason: "exited with status 1: <b>boom</b>" },
      hardware: `${device}, 12.0 GB`,
      budget: "1,200",
    },
    [{ name: "Cursor", path: file, state: "Skipped: Unexpected token < in JSON" }],
  );
  const html = parts.card + parts.mcp;
  // No element but ours, no attribute but ours.
  assert.deepStrictEqual([...new Set([...html.matchAll(/<([a-z]+)/g)].map((m) => m[1]))].sort(), ["div", "li", "span"]);
  assert.doesNotMatch(html, /<script|<b>|<img|<q>/);
  assert.deepStrictEqual(
    [...html.matchAll(/ title="([^"]*)"/g)].map((m) => shown(m[1])),
    [file],
  );
  assert.match(shown(parts.card), new RegExp(escapeRegExp(`Hardware:${device}, 12.0 GB`)));
  assert.match(
    shown(parts.card),
    new RegExp(escapeRegExp(`~/bin/<q>&"quillvane" — did not start: exited with status 1: <b>boom</b>`)),
  );
  // The path is said to screen readers after the name.
  assert.match(shown(parts.mcp), new RegExp(escapeRegExp(`Cursor (${file})Skipped: Unexpected token < in JSON`)));
});

test("the card's rows and the backend's states", () => {
  const rows = (backend: Parameters<typeof pageParts>[0]["backend"], hardware?: string) =>
    [
      ...pageParts({ backend, hardware, budget: "1,200" }, undefined).card.matchAll(
        /<div class="meta-row">(.*)<\/div>/g,
      ),
    ].map((m) => shown(m[1]));
  assert.deepStrictEqual(
    rows({ kind: "answered", path: "~/.local/bin/quillvane", version: "0.9.2" }, "NVIDIA GeForce RTX 4070, 12.0 GB"),
    [
      "Backend:~/.local/bin/quillvane — 0.9.2",
      "Hardware:NVIDIA GeForce RTX 4070, 12.0 GB",
      "CPG Graph:In-Memory AST",
      "Token Budget:1,200 max",
      "Daemon:0 (Serverless)",
    ],
  );
  assert.strictEqual(
    rows({ kind: "checking", path: "/usr/bin/quillvane" })[0],
    "Backend:/usr/bin/quillvane — checking…",
  );
  assert.strictEqual(rows({ kind: "checking", path: "/usr/bin/quillvane" })[1], "Hardware:unknown");
  const missing = pageParts({ backend: { kind: "missing" }, hardware: undefined, budget: "1,200" }, []).card;
  assert.strictEqual(shown(missing.split("\n")[0]), "Backend:Not foundInstallLocate…");
  assert.deepStrictEqual(
    [...missing.matchAll(/<button class="link-btn" data-message="([a-z]+)">([^<]*)<\/button>/g)].map((m) => [
      m[1],
      m[2],
    ]),
    [
      ["install", "Install"],
      ["locate", "Locate…"],
    ],
  );
});

test("the page's policy admits only its own nonce'd style and script, and no inline handler", () => {
  const nonce = "0123456789abcdef";
  const html = pageHtml(nonce, pageParts({ backend: { kind: "missing" }, hardware: undefined, budget: "1,200" }, []));
  const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(html)?.[1];
  assert.strictEqual(policy, `default-src 'none'; style-src 'nonce-${nonce}'; script-src 'nonce-${nonce}';`);
  assert.deepStrictEqual(html.match(/<(style|script)[^>]*>/g), [
    `<style nonce="${nonce}">`,
    `<script nonce="${nonce}">`,
  ]);
  assert.doesNotMatch(html, / on[a-z]+=| style=/);
});

test("a path under the home folder shows it as ~", () => {
  const cases: [string, string, NodeJS.Platform, string][] = [
    ["/home/ana/.local/bin/quillvane", "/home/ana", "linux", "~/.local/bin/quillvane"],
    ["/home/ana/.local/bin/quillvane", "/home/ana/", "linux", "~/.local/bin/quillvane"],
    ["/home/anabel/bin/quillvane", "/home/ana", "linux", "/home/anabel/bin/quillvane"],
    ["/usr/local/bin/quillvane", "/home/ana", "linux", "/usr/local/bin/quillvane"],
    ["/usr/local/bin/quillvane", "", "linux", "/usr/local/bin/quillvane"],
    ["/home/ana", "/home/ana", "linux", "~"],
    ["C:\\USERS\\Ana\\.local\\bin\\quillvane.exe", "C:\\Users\\ana", "win32", "~\\.local\\bin\\quillvane.exe"],
    ["D:\\tools\\quillvane.exe", "C:\\Users\\ana", "win32", "D:\\tools\\quillvane.exe"],
  ];
  for (const [file, home, platform, want] of cases) assert.strictEqual(displayPath(file, home, platform), want, file);
});

test("hardware summary: the device and video memory joined; none when the report names neither", () => {
  const cases: [string, string | undefined][] = [
    ["Device: NVIDIA GeForce RTX 4070\nVRAM: 12.0 GB\n", "NVIDIA GeForce RTX 4070, 12.0 GB"],
    ["VRAM: 4096 MiB\n", "4096 MiB"],
    ["Device: Apple M2\n", "Apple M2"],
    ["no GPU here\n", undefined],
  ];
  for (const [report, want] of cases) assert.strictEqual(hardwareSummary(report), want, report);
});

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}
