import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { EXTENSION_DIR, readManifest } from "./support.mjs";

const pkg = readManifest();
const readme = fs.readFileSync(path.join(EXTENSION_DIR, "readme.md"), "utf8");

test("manifest fields come in their fixed order, with no others", () => {
  assert.deepEqual(Object.keys(pkg), [
    "name",
    "displayName",
    "description",
    "version",
    "publisher",
    "author",
    "repository",
    "bugs",
    "homepage",
    "license",
    "icon",
    "categories",
    "keywords",
    "engines",
    "main",
    "activationEvents",
    "capabilities",
    "contributes",
    "scripts",
    "devDependencies",
  ]);
});

test("a virtual workspace does not activate the extension: every command works on files on disk", () => {
  assert.deepEqual(pkg.capabilities, { virtualWorkspaces: false });
});

test("the issue tracker and home page follow from the repository address", () => {
  assert.equal(pkg.repository.type, "git");
  assert.match(pkg.repository.url, /^https:\/\/[^#?]+[^/]$/);
  assert.equal(pkg.bugs.url, pkg.repository.url + "/issues");
  assert.equal(pkg.homepage, pkg.repository.url + "#readme");
  assert.match(pkg.author.url, /^https:\/\//);
});

test("every command is in the palette, in order, without a condition", () => {
  const commands = pkg.contributes.commands;
  assert.equal(commands.length, 8);
  for (const c of commands) {
    assert.deepEqual(Object.keys(c), ["command", "title", "category", "icon"]);
    assert.equal(c.category, "QuillVane");
    assert.ok(c.title.startsWith("QuillVane: "), c.title);
    assert.match(c.icon, /^\$\([a-z-]+\)$/);
  }
  assert.deepEqual(
    pkg.contributes.menus.commandPalette,
    commands.map(({ command }) => ({ command })),
  );
  assert.deepEqual(pkg.contributes.menus["editor/context"], [
    { command: "quillvane.sliceActiveFile", group: "quillvane@1" },
    { command: "quillvane.copySlicedContext", group: "quillvane@2" },
  ]);
});

test("the runtime-only commands stay undeclared: the status bar's menu and the buttons' Locate…", () => {
  const text = JSON.stringify(pkg.contributes);
  assert.ok(!text.includes("quillvane.quickMenu"));
  assert.ok(!text.includes("quillvane.locateBackend"));
  assert.deepEqual(Object.keys(pkg.contributes.configuration.properties), [
    "quillvane.binaryPath",
    "quillvane.pythonPath",
    "quillvane.tokenBudget",
    "quillvane.ollamaModel",
    "quillvane.ollamaHost",
    "quillvane.autoRegisterMCP",
  ]);
});

test("the programs QuillVane runs are set per machine, never by a workspace", () => {
  const { properties } = pkg.contributes.configuration;
  for (const key of ["quillvane.binaryPath", "quillvane.pythonPath"])
    assert.equal(properties[key].scope, "machine", key);
  assert.equal(properties["quillvane.binaryPath"].default, "");
  assert.match(properties["quillvane.binaryPath"].description, /^Absolute path to the quillvane program/);
});

test("the Ollama host default is a plain-HTTP loopback address on port 11434 without a path", () => {
  const host = pkg.contributes.configuration.properties["quillvane.ollamaHost"].default;
  const url = new URL(host);
  assert.equal(url.protocol, "http:");
  assert.ok(["localhost", "127.0.0.1", "[::1]"].includes(url.hostname), url.hostname);
  assert.equal(url.port, "11434");
  assert.equal(`${url.protocol}//${url.host}`, host, 'no path, no trailing "/"');
});

test("the details page lists every setting with the manifest default", () => {
  for (const [key, { default: value }] of Object.entries(pkg.contributes.configuration.properties)) {
    const shown = value === "" ? "(empty)" : `\`${value}\``;
    assert.ok(readme.includes(`| \`${key}\` | ${shown} |`), `${key} = ${value}`);
  }
});

test("the details page names seven declared commands, leaving out the proxy", () => {
  const titles = [...readme.matchAll(/^\| `(QuillVane: [^`]+)` \|/gm)].map((m) => m[1]);
  const declared = new Map(pkg.contributes.commands.map((c) => [c.title, c.command]));
  assert.deepEqual(
    titles.map((title) => declared.get(title)),
    [
      "quillvane.sliceActiveFile",
      "quillvane.copySlicedContext",
      "quillvane.repairIssue",
      "quillvane.hardwareHealth",
      "quillvane.configureMCP",
      "quillvane.removeMCPRegistration",
      "quillvane.installBackend",
    ],
  );
});

test("the details page keeps its sections in order", () => {
  const headings = [...readme.matchAll(/^#+ (.+)$/gm)].map((m) => m[1]);
  assert.deepEqual(headings, [
    "QuillVane: In-Memory AST Context Slicer & Local SWE Agent",
    "Features",
    "Quick Start",
    "Commands",
    "Settings",
    "License",
  ]);
  assert.equal([...readme.matchAll(/^\[!\[/gm)].length, 4, "four badges");
});
