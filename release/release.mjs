// make release: fills a release folder from make's artefacts. Signing is the
// last step, on the reproducible unsigned setup program.
// Usage: node release/release.mjs OUT_DIR   (signing settings: SIGN_* variables, see README.md)
//
// The folder then holds the setup program, the extension package,
// THIRD-PARTY-NOTICES.txt, sbom.cdx.json, QuillVaneSetup.unsigned.exe.sha256
// and SHA256SUMS; with a key also QuillVaneSetup.exe.p7s, the detached
// signature. The .sha256 file holds the unsigned build's hash, which
// `osslsigncode remove-signature` gives back from the signed file; it has a
// file of its own because SHA256SUMS lists only files the folder holds, so
// that a plain `sha256sum -c SHA256SUMS` passes on the folder as downloaded.
import { createHash } from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { linkedComponents, systemDlls } from "./components.mjs";
import {
  checkImports,
  componentsFor,
  debianOwners,
  debianVersions,
  noticeText,
  sortLinkedFiles,
} from "./exe-components.mjs";
import { importedDlls, linkedInputs } from "./linker-map.mjs";
import { noticesText } from "./notices.mjs";
import { run } from "./run.mjs";
import { cycloneDx } from "./sbom.mjs";
import { signingPlan, signSetup } from "./sign.mjs";
import { bundledComponents } from "./vsix-components.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const EXE = "QuillVaneSetup.exe";
const UNSIGNED = "QuillVaneSetup.unsigned.exe";
const OBJDUMP = "x86_64-w64-mingw32-objdump";

const read = (file, encoding) => {
  try {
    return fs.readFileSync(file, encoding);
  } catch (err) {
    throw new Error(`read ${file}: ${err.message} (run make first)`, { cause: err });
  }
};
const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

// The setup program's third-party components, from its link map and imports.
function exeComponents(buildDir, exePath) {
  const inputs = linkedInputs(read(path.join(buildDir, "QuillVaneSetup.map"), "utf8"));
  const files = inputs.map(({ file }) => path.resolve(buildDir, file));
  const sorted = sortLinkedFiles(inputs, buildDir, debianOwners(files));
  checkImports(importedDlls(run(OBJDUMP, ["-p", exePath]).stdout), systemDlls);
  const components = componentsFor(sorted, linkedComponents);
  const versions = debianVersions(components.flatMap((c) => c.packages.map((p) => p.name)));
  return components.map(({ component, packages }) => ({
    component,
    packages: packages.map((p) => ({ ...p, ...versions.get(p.name) })),
    text: noticeText(component.notice),
  }));
}

function main(args) {
  if (args.length !== 1) throw new Error("usage: release.mjs OUT_DIR");
  const outDir = path.resolve(args[0]);
  const plan = signingPlan(process.env);
  const manifest = JSON.parse(read(path.join(root, "extension/package.json"), "utf8"));
  const { version } = manifest;
  const vsixName = `${manifest.name}-${version}.vsix`;
  const buildDir = path.join(root, "build/installer");

  // The map describes build/installer's program; dist's must be that one.
  const unsignedBytes = read(path.join(root, "dist", EXE));
  if (!unsignedBytes.equals(read(path.join(buildDir, EXE))))
    throw new Error(`dist/${EXE} differs from build/installer/${EXE}, whose link map the notices come from`);
  const vsixBytes = read(path.join(root, "dist", vsixName));
  const exe = exeComponents(buildDir, path.join(buildDir, EXE));
  const vsix = bundledComponents(path.join(root, "extension"), "out/extension.meta.json");

  const product = "QuillVane AI";
  const staging = `${outDir}.tmp-${process.pid}`;
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "quillvane-release-"));
  fs.rmSync(outDir, { recursive: true, force: true });
  fs.rmSync(staging, { recursive: true, force: true });
  fs.mkdirSync(staging, { recursive: true });
  try {
    fs.writeFileSync(path.join(staging, vsixName), vsixBytes);
    fs.writeFileSync(
      path.join(staging, "THIRD-PARTY-NOTICES.txt"),
      noticesText({ product, version, exeName: EXE, vsixName, exe, vsix }),
    );
    const sbom = cycloneDx({
      product,
      version,
      publisher: manifest.publisher,
      exeFile: {
        name: EXE,
        sha256: sha256(unsignedBytes),
        description:
          "setup program; the hash is the unsigned build's, which a signed copy gives back without its signature",
      },
      vsixFile: { name: vsixName, sha256: sha256(vsixBytes), description: "extension package" },
      exe,
      vsix,
    });
    fs.writeFileSync(path.join(staging, "sbom.cdx.json"), JSON.stringify(sbom, null, 2) + "\n");

    const unsignedPath = path.join(work, UNSIGNED);
    fs.writeFileSync(unsignedPath, unsignedBytes);
    if (plan.kind === "none") {
      fs.writeFileSync(path.join(staging, EXE), unsignedBytes);
      console.log(`release: no signing key (SIGN_PKCS12, or SIGN_CERT and SIGN_KEY): ${EXE} is unsigned`);
    } else {
      signSetup({
        plan,
        unsigned: unsignedPath,
        signed: path.join(staging, EXE),
        detached: path.join(staging, `${EXE}.p7s`),
        expected: { description: `${product} Setup`, url: manifest.author.url },
        work,
      });
      const how = plan.kind === "detached" ? `attached ${plan.signature}` : "signed";
      const roots = plan.caFile ?? "the chain in the key file";
      console.log(`release: ${EXE} ${how}${plan.timestampUrl ? ", timestamped" : ""}; verified against ${roots}`);
    }

    const sumLine = (name, bytes) => `${sha256(bytes)}  ${name}\n`;
    fs.writeFileSync(path.join(staging, `${UNSIGNED}.sha256`), sumLine(UNSIGNED, unsignedBytes));
    const names = fs.readdirSync(staging).sort();
    fs.writeFileSync(
      path.join(staging, "SHA256SUMS"),
      names.map((name) => sumLine(name, fs.readFileSync(path.join(staging, name)))).join(""),
    );
    fs.renameSync(staging, outDir);
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
    fs.rmSync(staging, { recursive: true, force: true });
  }
  console.log(`release: ${path.relative(process.cwd(), outDir) || "."}: ${fs.readdirSync(outDir).join(", ")}`);
}

try {
  main(process.argv.slice(2));
} catch (err) {
  console.error(`release: ${err.message}`);
  process.exitCode = 1;
}
