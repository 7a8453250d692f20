// Bundles the runtime into out/extension.js and the uninstall script, which
// the editor runs without its API, into out/uninstall.js. The licences of the
// packages bundled into a file lead it: their notices must travel with every
// copy, and the bundles are the only copies we ship. esbuild's account of what
// went into both is kept beside them (out/extension.meta.json) for the
// release's notices and bill of materials.
import * as esbuild from "esbuild";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { bundledPackageDirs, packageNotice } from "./bundled-packages.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const outdir = path.join(root, "out");

const result = await esbuild.build({
  absWorkingDir: root,
  entryPoints: { extension: "src/extension.ts", uninstall: "src/mcp/uninstall.ts" },
  bundle: true,
  platform: "node",
  format: "cjs",
  target: "node16",
  mainFields: ["module", "main"],
  external: ["vscode"],
  minify: true,
  metafile: true,
  write: false,
  outdir,
});

// The editor's API exists only inside the extension host.
const uninstallImports = result.metafile.outputs["out/uninstall.js"].imports;
if (uninstallImports.some((i) => i.path === "vscode"))
  throw new Error("bundle: out/uninstall.js must not import vscode");

fs.mkdirSync(outdir, { recursive: true });
for (const { path: file, text } of result.outputFiles) {
  const notices = bundledPackageDirs(result.metafile.outputs[path.relative(root, file)]).map((dir) => {
    const { name, version, text } = packageNotice(root, dir);
    if (text.includes("*/")) throw new Error(`bundle: the licence of ${name} cannot stand in a comment`);
    return `${name} ${version}\n\n${text}`;
  });
  const banner = notices.length
    ? `/*! Bundled third-party software and its licences:\n\n${notices.join("\n\n")}\n*/\n`
    : "";
  fs.writeFileSync(file, banner + text);
}
fs.writeFileSync(path.join(outdir, "extension.meta.json"), JSON.stringify(result.metafile, null, 2) + "\n");
