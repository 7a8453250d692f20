import test from "node:test";
import assert from "node:assert/strict";
import { contentTypesXml, vsixManifestXml } from "../scripts/vsix-manifests.mjs";
import { CONTENT_TYPES, readManifest } from "./support.mjs";

const PACKAGE_ENTRIES = [
  "extension.vsixmanifest",
  "extension/package.json",
  "extension/icon.png",
  "extension/readme.md",
  "extension/LICENSE.txt",
  "extension/out/extension.js",
  "extension/out/mcpShared.js",
  "extension/out/uninstall.js",
];

test("content types: one Default per extension, sorted, on one line after the declaration", () => {
  assert.equal(contentTypesXml(PACKAGE_ENTRIES), CONTENT_TYPES);
});

test("content types: repeated extensions listed once, unknown ones as a byte stream, code-unit order", () => {
  const xml = contentTypesXml(["a/b.json", "c.json", "d/e.wasm", "f.JSON", "g/.hidden", "no-extension"]);
  assert.equal(
    xml.split("\n")[1],
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
      '<Default Extension=".JSON" ContentType="application/octet-stream"/>' +
      '<Default Extension=".json" ContentType="application/json"/>' +
      '<Default Extension=".wasm" ContentType="application/octet-stream"/>' +
      "</Types>",
  );
});

// Each case changes the real manifest; `lines` are the gallery-manifest lines
// (without their tabs) that must appear for it.
const ESCAPING_CASES = [
  {
    name: "ampersand in the description",
    edit: { description: "Slices & grafts" },
    lines: ['<Description xml:space="preserve">Slices &amp; grafts</Description>'],
  },
  {
    name: "angle brackets in the description",
    edit: { description: "Fits into <1,200 tokens -> small GPUs" },
    lines: ['<Description xml:space="preserve">Fits into &lt;1,200 tokens -&gt; small GPUs</Description>'],
  },
  {
    name: "quotes in the description",
    edit: { description: `The "fast" path isn't slow` },
    lines: ['<Description xml:space="preserve">The &quot;fast&quot; path isn&apos;t slow</Description>'],
  },
  {
    name: "text that already looks escaped is escaped again",
    edit: { description: "Use &amp; and &lt;" },
    lines: ['<Description xml:space="preserve">Use &amp;amp; and &amp;lt;</Description>'],
  },
  {
    name: "display name, keywords and categories",
    edit: { displayName: "Q & A <beta>", keywords: ["r&d", "a<b"], categories: ["Data & AI", "Other"] },
    lines: [
      "<DisplayName>Q &amp; A &lt;beta&gt;</DisplayName>",
      "<Tags>r&amp;d,a&lt;b</Tags>",
      "<Categories>Data &amp; AI,Other</Categories>",
    ],
  },
  {
    name: "addresses inside attribute values",
    edit: {
      repository: { type: "git", url: 'https://example.test/a?x=1&y="2"' },
      bugs: { url: "https://example.test/a?x=1&y=2/issues" },
      homepage: "https://example.test/<home>",
    },
    lines: [
      '<Property Id="Microsoft.VisualStudio.Services.Links.Source" Value="https://example.test/a?x=1&amp;y=&quot;2&quot;.git"/>',
      '<Property Id="Microsoft.VisualStudio.Services.Links.Getstarted" Value="https://example.test/a?x=1&amp;y=&quot;2&quot;.git"/>',
      '<Property Id="Microsoft.VisualStudio.Services.Links.GitHub" Value="https://example.test/a?x=1&amp;y=&quot;2&quot;.git"/>',
      '<Property Id="Microsoft.VisualStudio.Services.Links.Support" Value="https://example.test/a?x=1&amp;y=2/issues"/>',
      '<Property Id="Microsoft.VisualStudio.Services.Links.Learn" Value="https://example.test/&lt;home&gt;"/>',
    ],
  },
];

// Checks the layout rules line by line: LF only, no blank lines, no final line
// break, and one tab per level of element nesting with the root at one tab.
function assertLayout(xml) {
  assert.ok(!xml.includes("\r"), "no carriage returns");
  assert.ok(!xml.endsWith("\n"), "ends right after the closing root tag");
  const lines = xml.split("\n");
  assert.equal(lines[0], '<?xml version="1.0" encoding="utf-8"?>');
  assert.ok(lines.at(-1).endsWith("</PackageManifest>"));
  let open = 0;
  for (const line of lines.slice(1)) {
    const text = line.replace(/^\t*/, "");
    assert.notEqual(text.trim(), "", "no empty lines");
    if (text.startsWith("</")) open -= 1;
    assert.equal(line.length - text.length, open + 1, `indentation of ${text}`);
    const opensElement = /^<[^/!?]/.test(text) && !text.endsWith("/>") && !text.includes("</");
    if (opensElement) open += 1;
  }
  assert.equal(open, 0, "every element is closed");
}

for (const { name, edit, lines } of ESCAPING_CASES) {
  test(`gallery manifest escapes: ${name}`, () => {
    const xml = vsixManifestXml({ ...readManifest(), ...edit });
    const texts = xml.split("\n").map((line) => line.replace(/^\t*/, ""));
    for (const line of lines) assert.ok(texts.includes(line), `missing line ${line}\n${xml}`);
    assertLayout(xml);
  });
}

test("gallery manifest of the real manifest keeps the layout", () => {
  assertLayout(vsixManifestXml(readManifest()));
});
