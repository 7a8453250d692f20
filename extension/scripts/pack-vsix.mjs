// Packs the extension folder into a VSIX.
// Usage: node scripts/pack-vsix.mjs OUTPUT.vsix
//
// Rules of the archive:
// - nine entries in a fixed order, all deflated, no directory entries, no comment;
// - fixed timestamps and modes, so two builds on any machine and in any time zone
//   give the same bytes;
// - an output that already holds those bytes is left untouched, so whatever
//   embeds the package is not rebuilt for nothing.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import yazl from "yazl";
import { contentTypesXml, vsixManifestXml } from "./vsix-manifests.mjs";

const EXTENSION_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
// The module that both the runtime and the uninstall script load (scripts/bundle.mjs).
const sharedModule = "out/mcpShared.js";

// DOS timestamps hold local calendar fields, so the date is built from local
// fields too: the stored bytes are then the same whatever the time zone. The
// extended UTC timestamp field is left out because it would differ by zone.
const ENTRY_OPTIONS = {
  mtime: new Date(1980, 0, 1, 0, 0, 0),
  mode: 0o100644,
  compress: true,
  compressionLevel: 9,
  forceDosTimestamp: true,
};

function readFile(file) {
  try {
    return fs.readFileSync(file);
  } catch (err) {
    throw new Error(`read ${file}: ${err.message}`, { cause: err });
  }
}

// The archive's entries in their order, as [archive path, bytes].
function vsixEntries(extensionDir) {
  const manifestBytes = readFile(path.join(extensionDir, "package.json"));
  let pkg;
  try {
    pkg = JSON.parse(manifestBytes.toString("utf8"));
  } catch (err) {
    throw new Error(`parse ${path.join(extensionDir, "package.json")}: ${err.message}`, { cause: err });
  }
  // `main` names the module without its extension; the bundle is CommonJS.
  const runtime = path.posix.normalize(pkg.main) + ".js";
  // The script the editor runs once the extension is uninstalled.
  const uninstall = /^node \.\/(\S+\.js)$/.exec(pkg.scripts?.["vscode:uninstall"] ?? "")?.[1];
  if (uninstall === undefined)
    throw new Error(`${path.join(extensionDir, "package.json")}: no "vscode:uninstall" script`);
  const fromFolder = ["package.json", "icon.png", "readme.md", "LICENSE.txt", runtime, sharedModule, uninstall].map(
    (name) => ["extension/" + name, name === "package.json" ? manifestBytes : readFile(path.join(extensionDir, name))],
  );
  const manifest = ["extension.vsixmanifest", Buffer.from(vsixManifestXml(pkg), "utf8")];
  const contentTypes = [
    "[Content_Types].xml",
    Buffer.from(contentTypesXml([manifest[0], ...fromFolder.map(([name]) => name)]), "utf8"),
  ];
  return [manifest, contentTypes, ...fromFolder];
}

export async function packVsix(extensionDir) {
  const zip = new yazl.ZipFile();
  for (const [name, data] of vsixEntries(extensionDir)) zip.addBuffer(data, name, ENTRY_OPTIONS);
  zip.end();
  return await new Promise((resolve, reject) => {
    const chunks = [];
    zip.outputStream.on("data", (chunk) => chunks.push(chunk));
    zip.outputStream.on("error", (err) => reject(new Error(`pack ${extensionDir}: ${err.message}`)));
    zip.outputStream.on("end", () => resolve(Buffer.concat(chunks)));
  });
}

// Returns true when the file was written, false when it already held the bytes.
export function writeIfChanged(file, bytes) {
  let current = null;
  try {
    current = fs.readFileSync(file);
  } catch (err) {
    if (err.code !== "ENOENT") throw new Error(`read ${file}: ${err.message}`, { cause: err });
  }
  if (current !== null && current.equals(bytes)) return false;
  // Written beside the target and renamed over it, so a failure never leaves
  // a truncated package where the build expects a whole one.
  const temp = `${file}.${process.pid}.tmp`;
  try {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(temp, bytes);
    fs.renameSync(temp, file);
  } catch (err) {
    fs.rmSync(temp, { force: true });
    throw new Error(`write ${file}: ${err.message}`, { cause: err });
  }
  return true;
}

async function main(args) {
  if (args.length !== 1) throw new Error("usage: pack-vsix.mjs OUTPUT.vsix");
  const output = path.resolve(args[0]);
  const bytes = await packVsix(EXTENSION_DIR);
  const written = writeIfChanged(output, bytes);
  console.log(`${written ? "wrote" : "unchanged"} ${output} (${bytes.length} bytes)`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2)).catch((err) => {
    console.error(`pack-vsix: ${err.message}`);
    process.exitCode = 1;
  });
}
