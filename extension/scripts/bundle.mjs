// Bundles the runtime into out/extension.js. The licences of the packages
// bundled with it lead the file: their notices must travel with every copy,
// and the bundle is the only copy we ship.
import * as esbuild from "esbuild";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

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

// The package folder of each bundled file, once, in name order.
const packages = [
  ...new Set(
    Object.keys(result.metafile.inputs)
      .map((input) => input.match(/^(.*node_modules\/(?:@[^/]+\/)?[^/]+)\//)?.[1])
      .filter(Boolean),
  ),
].sort();

const notices = packages.map((dir) => {
  const { name, version } = JSON.parse(fs.readFileSync(path.join(root, dir, "package.json"), "utf8"));
  const file = fs.readdirSync(path.join(root, dir)).find((f) => /^licen[cs]e(\.(md|txt))?$/i.test(f));
  if (!file) throw new Error(`bundle: ${name} ships no licence file to keep with the bundle`);
  const text = fs.readFileSync(path.join(root, dir, file), "utf8").trim();
  if (text.includes("*/")) throw new Error(`bundle: the licence of ${name} cannot stand in a comment`);
  return `${name} ${version}\n\n${text}`;
});

const [code] = result.outputFiles;
const banner = notices.length
  ? `/*! Bundled third-party software and its licences:\n\n${notices.join("\n\n")}\n*/\n`
  : "";
fs.mkdirSync(path.dirname(outfile), { recursive: true });
fs.writeFileSync(outfile, banner + code.text);
