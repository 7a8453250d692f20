// The npm packages that esbuild put into the bundle, read from its metafile,
// with the licence text each one asks to travel with copies of it. The bundle
// banner and the release notices both come from here.
import fs from "node:fs";
import path from "node:path";

// The package folder of each bundled file, once, in name order.
export function bundledPackageDirs(metafile) {
  return [
    ...new Set(
      Object.keys(metafile.inputs)
        .map((input) => /^(.*node_modules\/(?:@[^/]+\/)?[^/]+)\//.exec(input)?.[1])
        .filter((dir) => dir !== undefined),
    ),
  ].sort();
}

// { name, version, license, licenseFile, text } of the package in `dir`
// (relative to `root`); fails when it ships no licence file.
export function packageNotice(root, dir) {
  const manifest = path.join(root, dir, "package.json");
  let pkg;
  try {
    pkg = JSON.parse(fs.readFileSync(manifest, "utf8"));
  } catch (err) {
    throw new Error(`read ${manifest}: ${err.message}`, { cause: err });
  }
  const licenseFile = fs.readdirSync(path.join(root, dir)).find((f) => /^licen[cs]e(\.(md|txt))?$/i.test(f));
  if (licenseFile === undefined) throw new Error(`${pkg.name} (${dir}) ships no licence file to keep with the bundle`);
  const text = fs.readFileSync(path.join(root, dir, licenseFile), "utf8").trim();
  return { name: pkg.name, version: pkg.version, license: pkg.license, licenseFile, text };
}
