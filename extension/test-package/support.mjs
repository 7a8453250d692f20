// Shared helpers of the package tests: running the packer for real, copying the
// extension folder into a fixture, and reading an archive back entry by entry.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import yauzl from "yauzl";

export const EXTENSION_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
export const PACKER = path.join(EXTENSION_DIR, "scripts", "pack-vsix.mjs");
export const PACKAGE_FILES = [
  "package.json",
  "icon.png",
  "readme.md",
  "LICENSE.txt",
  "out/extension.js",
  "out/mcpShared.js",
  "out/uninstall.js",
];

// The [Content_Types].xml of the package's entries.
export const CONTENT_TYPES =
  '<?xml version="1.0" encoding="utf-8"?>\n' +
  '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
  '<Default Extension=".js" ContentType="text/javascript"/>' +
  '<Default Extension=".json" ContentType="application/json"/>' +
  '<Default Extension=".md" ContentType="text/markdown"/>' +
  '<Default Extension=".png" ContentType="image/png"/>' +
  '<Default Extension=".txt" ContentType="text/plain"/>' +
  '<Default Extension=".vsixmanifest" ContentType="text/xml"/>' +
  "</Types>\n";

export function readManifest(dir = EXTENSION_DIR) {
  return JSON.parse(fs.readFileSync(path.join(dir, "package.json"), "utf8"));
}

export function tempDir(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quillvane-package-"));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// Runs the packer as the build does; env entries are added to the current environment.
export function runPacker(args, env = {}) {
  return spawnSync(process.execPath, [PACKER, ...args], {
    encoding: "utf8",
    env: { ...process.env, ...env },
  });
}

// Copies the extension's package files into dir, with the manifest passed
// through edit(), for cases the real folder cannot show; returns that manifest.
export function copyExtension(dir, edit = (pkg) => pkg) {
  for (const name of PACKAGE_FILES) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.copyFileSync(path.join(EXTENSION_DIR, name), path.join(dir, name));
  }
  const pkg = edit(readManifest());
  fs.writeFileSync(path.join(dir, "package.json"), JSON.stringify(pkg, null, 2) + "\n");
  return pkg;
}

// copyExtension() into a temporary folder of the test; returns the folder.
export function extensionCopy(t, edit) {
  const dir = tempDir(t);
  copyExtension(dir, edit);
  return dir;
}

async function streamBytes(stream) {
  const chunks = [];
  for await (const chunk of stream) chunks.push(chunk);
  return Buffer.concat(chunks);
}

// The archive's comment and its entries in central-directory order, with the
// header fields the package's rules are about and the inflated data.
export async function readVsix(bytes) {
  const zip = await yauzl.fromBufferPromise(bytes, { autoClose: false });
  const entries = [];
  for await (const entry of zip.eachEntry()) {
    entries.push({
      name: entry.fileName,
      method: entry.compressionMethod,
      flags: entry.generalPurposeBitFlag,
      mode: entry.externalFileAttributes >>> 16,
      dosDate: entry.lastModFileDate,
      dosTime: entry.lastModFileTime,
      extraFields: entry.extraFields,
      data: await streamBytes(await zip.openReadStreamPromise(entry)),
    });
  }
  zip.close();
  return { comment: zip.comment, entries };
}
