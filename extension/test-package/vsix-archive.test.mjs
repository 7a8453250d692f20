import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { packVsix } from "../scripts/pack-vsix.mjs";
import {
  CONTENT_TYPES,
  EXTENSION_DIR,
  PACKAGE_FILES,
  extensionCopy,
  readVsix,
  runPacker,
  tempDir,
} from "./support.mjs";

const ENTRY_NAMES = [
  "extension.vsixmanifest",
  "[Content_Types].xml",
  "extension/package.json",
  "extension/icon.png",
  "extension/readme.md",
  "extension/LICENSE.txt",
  "extension/out/extension.js",
  "extension/out/mcpShared.js",
  "extension/out/uninstall.js",
];

const SOURCE = "https://github.com/wrenfold/quillvane-ai.git";
const GALLERY_MANIFEST = [
  '<?xml version="1.0" encoding="utf-8"?>',
  '\t<PackageManifest Version="2.0.0" xmlns="http://schemas.microsoft.com/developer/vsx-schema/2011" xmlns:d="http://schemas.microsoft.com/developer/vsx-schema-design/2011">',
  "\t\t<Metadata>",
  '\t\t\t<Identity Language="en-US" Id="quillvane-ai" Version="1.4.0" Publisher="Wrenfold"/>',
  "\t\t\t<DisplayName>QuillVane - In-Memory Context Slicer &amp; Local SWE Agent</DisplayName>",
  '\t\t\t<Description xml:space="preserve">Zero-daemon AST reachability slicer &amp; subtree grafting for local models (Ollama, Cursor, Claude). Fits repository context into sub-1,200 tokens for 4GB-8GB GPU bug repair.</Description>',
  "\t\t\t<Tags>mcp,model-context-protocol,context-slicer,ast,code-graph,ollama,local-llm,swe-bench,cpg</Tags>",
  "\t\t\t<Categories>Programming Languages,Machine Learning,Other</Categories>",
  "\t\t\t<GalleryFlags>Public</GalleryFlags>",
  "\t\t\t<Properties>",
  '\t\t\t\t<Property Id="Microsoft.VisualStudio.Code.Engine" Value="^1.80.0"/>',
  '\t\t\t\t<Property Id="Microsoft.VisualStudio.Code.ExtensionDependencies" Value=""/>',
  '\t\t\t\t<Property Id="Microsoft.VisualStudio.Code.ExtensionPack" Value=""/>',
  '\t\t\t\t<Property Id="Microsoft.VisualStudio.Code.ExtensionKind" Value="workspace"/>',
  '\t\t\t\t<Property Id="Microsoft.VisualStudio.Code.LocalizedLanguages" Value=""/>',
  '\t\t\t\t<Property Id="Microsoft.VisualStudio.Code.EnabledApiProposals" Value=""/>',
  '\t\t\t\t<Property Id="Microsoft.VisualStudio.Code.ExecutesCode" Value="true"/>',
  `\t\t\t\t<Property Id="Microsoft.VisualStudio.Services.Links.Source" Value="${SOURCE}"/>`,
  `\t\t\t\t<Property Id="Microsoft.VisualStudio.Services.Links.Getstarted" Value="${SOURCE}"/>`,
  `\t\t\t\t<Property Id="Microsoft.VisualStudio.Services.Links.GitHub" Value="${SOURCE}"/>`,
  '\t\t\t\t<Property Id="Microsoft.VisualStudio.Services.Links.Support" Value="https://github.com/wrenfold/quillvane-ai/issues"/>',
  '\t\t\t\t<Property Id="Microsoft.VisualStudio.Services.Links.Learn" Value="https://github.com/wrenfold/quillvane-ai#readme"/>',
  '\t\t\t\t<Property Id="Microsoft.VisualStudio.Services.GitHubFlavoredMarkdown" Value="true"/>',
  '\t\t\t\t<Property Id="Microsoft.VisualStudio.Services.Content.Pricing" Value="Free"/>',
  "\t\t\t</Properties>",
  "\t\t\t<License>extension/LICENSE.txt</License>",
  "\t\t\t<Icon>extension/icon.png</Icon>",
  "\t\t</Metadata>",
  "\t\t<Installation>",
  '\t\t\t<InstallationTarget Id="Microsoft.VisualStudio.Code"/>',
  "\t\t</Installation>",
  "\t\t<Dependencies/>",
  "\t\t<Assets>",
  '\t\t\t<Asset Type="Microsoft.VisualStudio.Code.Manifest" Path="extension/package.json" Addressable="true"/>',
  '\t\t\t<Asset Type="Microsoft.VisualStudio.Services.Content.Details" Path="extension/readme.md" Addressable="true"/>',
  '\t\t\t<Asset Type="Microsoft.VisualStudio.Services.Content.License" Path="extension/LICENSE.txt" Addressable="true"/>',
  '\t\t\t<Asset Type="Microsoft.VisualStudio.Services.Icons.Default" Path="extension/icon.png" Addressable="true"/>',
  "\t\t</Assets>",
  "\t</PackageManifest>",
].join("\n");

// 1980-01-01 00:00:00 in the DOS date and time fields.
const DOS_DATE = (0 << 9) | (1 << 5) | 1;
const DOS_TIME = 0;

test("the packed VSIX holds the nine entries in order, deflated, with fixed stamps and modes", async (t) => {
  const output = path.join(tempDir(t), "package.vsix");
  const run = runPacker([output]);
  assert.equal(run.status, 0, run.stderr);

  const { comment, entries } = await readVsix(fs.readFileSync(output));
  assert.equal(comment, "");
  assert.deepEqual(
    entries.map((e) => e.name),
    ENTRY_NAMES,
  );
  for (const entry of entries) {
    assert.equal(entry.method, 8, `${entry.name} is deflated`);
    assert.equal(entry.mode, 0o100644, `${entry.name} is a regular file, rw-r--r--`);
    assert.equal(entry.dosDate, DOS_DATE, `${entry.name} date`);
    assert.equal(entry.dosTime, DOS_TIME, `${entry.name} time`);
    assert.deepEqual(entry.extraFields, [], `${entry.name} carries no zone-dependent timestamp field`);
  }
  const byName = Object.fromEntries(entries.map((e) => [e.name, e.data]));
  assert.equal(byName["extension.vsixmanifest"].toString("utf8"), GALLERY_MANIFEST);
  assert.equal(byName["[Content_Types].xml"].toString("utf8"), CONTENT_TYPES);
  for (const name of PACKAGE_FILES) {
    assert.ok(
      byName[`extension/${name}`].equals(fs.readFileSync(path.join(EXTENSION_DIR, name))),
      `${name} is stored unchanged`,
    );
  }
});

test("two builds are byte-identical, whatever the time zone", (t) => {
  const dir = tempDir(t);
  const outputs = ["UTC", "Pacific/Kiritimati", "America/St_Johns"].map((tz) => {
    const output = path.join(dir, `${tz.replace("/", "-")}.vsix`);
    const run = runPacker([output], { TZ: tz });
    assert.equal(run.status, 0, run.stderr);
    return fs.readFileSync(output);
  });
  assert.ok(outputs[1].equals(outputs[0]), "UTC+14 build equals UTC build");
  assert.ok(outputs[2].equals(outputs[0]), "UTC-3:30 build equals UTC build");
});

test("an output that already holds the bytes is left untouched; a stale one is replaced", (t) => {
  const output = path.join(tempDir(t), "nested", "package.vsix");
  const first = runPacker([output]);
  assert.equal(first.status, 0, first.stderr);
  assert.match(first.stdout, /^wrote /);
  const past = new Date("2001-02-03T04:05:06Z");
  fs.utimesSync(output, past, past);

  const again = runPacker([output]);
  assert.equal(again.status, 0, again.stderr);
  assert.match(again.stdout, /^unchanged /);
  assert.equal(fs.statSync(output).mtimeMs, past.getTime());

  const packed = fs.readFileSync(output);
  fs.writeFileSync(output, "stale");
  const refresh = runPacker([output]);
  assert.equal(refresh.status, 0, refresh.stderr);
  assert.match(refresh.stdout, /^wrote /);
  assert.ok(fs.readFileSync(output).equals(packed));
});

test("a failed write names the output, keeps the old file and leaves no temporary file", (t) => {
  const dir = tempDir(t);
  const output = path.join(dir, "package.vsix");
  fs.writeFileSync(output, "stale");
  // Root ignores permission bits; an immutable file refuses the rename even so.
  execFileSync("chattr", ["+i", output]);
  let run;
  try {
    run = runPacker([output]);
  } finally {
    execFileSync("chattr", ["-i", output]);
  }
  assert.equal(run.status, 1);
  assert.ok(run.stderr.startsWith(`pack-vsix: write ${output}: EPERM`), run.stderr);
  assert.deepEqual(fs.readdirSync(dir), ["package.vsix"]);
  assert.equal(fs.readFileSync(output, "utf8"), "stale");
});

test("a missing package file fails the build with its path", async (t) => {
  const dir = extensionCopy(t);
  fs.rmSync(path.join(dir, "out", "extension.js"));
  await assert.rejects(packVsix(dir), {
    message: new RegExp(`^read ${path.join(dir, "out", "extension.js")}: ENOENT`),
  });
});

test("the usage is printed when the output is not given", () => {
  const run = runPacker([]);
  assert.equal(run.status, 1);
  assert.equal(run.stderr, "pack-vsix: usage: pack-vsix.mjs OUTPUT.vsix\n");
});

test("the packed bundle carries the licences of the libraries bundled into it", async (t) => {
  const output = path.join(tempDir(t), "package.vsix");
  const run = runPacker([output]);
  assert.equal(run.status, 0, run.stderr);
  const { entries } = await readVsix(fs.readFileSync(output));
  const bundle = entries.find((e) => e.name === "extension/out/mcpShared.js").data.toString("utf8");
  for (const [name, licenceFile] of [
    ["jsonc-parser 3.3.1", "node_modules/jsonc-parser/LICENSE.md"],
    ["smol-toml 1.9.1", "node_modules/smol-toml/LICENSE"],
  ]) {
    const licence = fs.readFileSync(path.join(EXTENSION_DIR, licenceFile), "utf8").trim();
    assert.ok(bundle.startsWith("/*! Bundled third-party software and its licences:"), "the notices lead it");
    assert.ok(bundle.includes(`${name}\n\n${licence}`), `${name} and its notice are in the bundle`);
  }
});

test("every module a packed bundle loads from beside it is in the package", async (t) => {
  const output = path.join(tempDir(t), "package.vsix");
  const run = runPacker([output]);
  assert.equal(run.status, 0, run.stderr);
  const { entries } = await readVsix(fs.readFileSync(output));
  const names = entries.map((e) => e.name);
  const loaded = entries
    .filter((e) => e.name.endsWith(".js"))
    .flatMap((e) => [...e.data.toString("utf8").matchAll(/require\("(\.[^"]*)"\)/g)].map((m) => [e.name, m[1]]));
  assert.deepEqual(loaded, [
    ["extension/out/extension.js", "./mcpShared.js"],
    ["extension/out/uninstall.js", "./mcpShared.js"],
  ]);
  for (const [bundle, module] of loaded) assert.ok(names.includes(path.posix.join(path.posix.dirname(bundle), module)));
});
