// The npm packages the extension's bundles hold, from esbuild's metafile, each
// with its licence text, the licence its manifest declares and the bundles
// (extension/out/extension.js, extension/out/mcpShared.js, extension/out/uninstall.js) it is in.
import fs from "node:fs";
import { bundledPackageDirs, packageNotice } from "../extension/scripts/bundled-packages.mjs";

export function bundledComponents(extensionDir, metafileName) {
  const metafilePath = `${extensionDir}/${metafileName}`;
  let metafile;
  try {
    metafile = JSON.parse(fs.readFileSync(metafilePath, "utf8"));
  } catch (err) {
    throw new Error(`read ${metafilePath}: ${err.message}`, { cause: err });
  }
  return bundledPackageDirs(metafile).map((dir) => {
    const notice = packageNotice(extensionDir, dir);
    if (typeof notice.license !== "string" || notice.license === "")
      throw new Error(`${notice.name} (${dir}) declares no licence in its package.json`);
    const bundles = Object.entries(metafile.outputs)
      .filter(([, output]) => bundledPackageDirs(output).includes(dir))
      .map(([file]) => `extension/${file}`);
    return { ...notice, bundles };
  });
}
