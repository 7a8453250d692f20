// Bundles the runtime into out/extension.js. The licences of the packages
// bundled with it lead the file: their notices must travel with every copy,
// and the bundle is the only copy we ship. esbuild's account of what went in
// is kept beside it (out/extension.meta.json) for the release's notices and
// bill of materials.
import * as esbuild from "esbuild";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { bundledPackageDirs, packageNotice } from "./bundled-packages.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const outfile = path.join(root, "out/extension.js");

const result = await esbuild.build({
  absWorkingDir: root,
  entryPoints: ["src/extension.ts"],
  bundle: true,
  platform: "node",
  format: "cjs",
  target: "node16",
  mainFields: ["module", "main"],
  external: ["vscode"],
  minify: true,
  metafile: true,
  write: false,
  outfile,
});

const notices = bundledPackageDirs(result.metafile).map((dir) => {
  const { name, version, text } = packageNotice(root, dir);
  if (text.includes("*/")) throw new Error(`bundle: the licence of ${name} cannot stand in a comment`);
  return `${name} ${version}\n\n${text}`;
});

const [code] = result.outputFiles;
const banner = notices.length
  ? `/*! Bundled third-party software and its licences:\n\n${notices.join("\n\n")}\n*/\n`
  : "";
fs.mkdirSync(path.dirname(outfile), { recursive: true });
fs.writeFileSync(outfile, banner + code.text);
fs.writeFileSync(path.join(root, "out/extension.meta.json"), JSON.stringify(result.metafile, null, 2) + "\n");
