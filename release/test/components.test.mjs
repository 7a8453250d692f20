// The notices and the bill of materials follow what is really linked and
// bundled: the readers of the linker map, the import table and esbuild's
// metafile, the table of known components, and a release of the real build.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { linkedComponents as table } from "../components.mjs";
import { checkImports, componentsFor, debianOwners, noticeText, sortLinkedFiles } from "../exe-components.mjs";
import { importedDlls, linkedInputs } from "../linker-map.mjs";
import { bundledComponents } from "../vsix-components.mjs";
import { assertChecksumsPass } from "./support/checksums.mjs";
import { runRelease, repoRoot } from "./support/run-release.mjs";

const MAP_TAIL = "\nMemory Configuration\n\nLinker script and memory map\n\n";

describe("linker map", () => {
  it("names archive members wherever the reference stands, and objects linked whole", () => {
    const map = [
      "Archive member included to satisfy reference by file (symbol)",
      "",
      "/b/second build, longer path/libsetup_core.a(error.cpp.obj)",
      "                              main.cpp.obj (formatError)",
      "libx.a(a.o)                   main.cpp.obj (f)",
      "/usr/lib/libgcc.a(_chkstk_ms.o)",
      "                              libx.a(a.o) (___chkstk_ms)",
      "libx.a(b.o)                   libx.a(a.o) (g)",
      "",
      "Discarded input sections",
      "",
      " .text          0x0000000000000000        0x0 /usr/lib/libgcc.a(_ctors.o)",
      MAP_TAIL,
      "LOAD /usr/lib/crt2u.o",
      "LOAD /tmp/ccX.ltrans0.ltrans.o",
      "LOAD /usr/lib/libgcc.a",
      "LOAD /usr/lib/libunused.a",
      "LOAD linker stubs",
      "LOAD dll stuff",
      "LOAD /usr/lib/crt2u.o",
    ].join("\n");
    assert.deepEqual(linkedInputs(map), [
      { file: "/b/second build, longer path/libsetup_core.a", members: ["error.cpp.obj"] },
      { file: "libx.a", members: ["a.o", "b.o"] },
      { file: "/usr/lib/libgcc.a", members: ["_chkstk_ms.o"] },
      { file: "/usr/lib/crt2u.o", members: null },
      { file: "/tmp/ccX.ltrans0.ltrans.o", members: null },
    ]);
  });

  it("refuses a file that is no linker map", () => {
    assert.throws(() => linkedInputs("LOAD crt2.o\n"), /not a GNU ld map/);
  });

  it("reads the import table's DLL names from objdump -p", () => {
    const dump = "The Import Tables\n\tDLL Name: KERNEL32.dll\n\tvma:  Hint/Ord Member-Name\n\tDLL Name: msvcrt.dll\n";
    assert.deepEqual(importedDlls(dump), ["KERNEL32.dll", "msvcrt.dll"]);
  });
});

describe("linked components", () => {
  const build = "/w/build/installer";
  const owners = new Map([
    ["/usr/x86_64-w64-mingw32/lib/libmingwex.a", "mingw-w64-x86-64-dev"],
    ["/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc.a", "gcc-mingw-w64-x86-64-posix"],
    ["/usr/x86_64-w64-mingw32/lib/crt2u.o", "mingw-w64-x86-64-dev"],
    ["/usr/x86_64-w64-mingw32/lib/libz.a", "libz-mingw-w64"],
  ]);
  const inputs = (...files) => files.map((file) => ({ file, members: null }));
  const ours = ["libsetup_core.a", "CMakeFiles/QuillVaneSetup.dir/objects.a", "/tmp/ccA.ltrans0.ltrans.o"];
  const toolchain = [
    "/usr/lib/gcc/x86_64-w64-mingw32/12-posix/../../../../x86_64-w64-mingw32/lib/libmingwex.a",
    "/usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc.a",
    "/usr/x86_64-w64-mingw32/lib/crt2u.o",
  ];

  it("sorts the build's own files from the packages' and lists the table's components in its order", () => {
    const sorted = sortLinkedFiles(inputs(...ours, ...toolchain), build, owners);
    assert.deepEqual(sorted.own, [
      `${build}/libsetup_core.a`,
      `${build}/CMakeFiles/QuillVaneSetup.dir/objects.a`,
      ours[2],
    ]);
    assert.deepEqual(
      componentsFor(sorted, table).map(({ component, packages }) => [component.name, packages]),
      [
        ["MinGW-w64 runtime", [{ name: "mingw-w64-x86-64-dev", files: ["libmingwex.a", "crt2u.o"] }]],
        ["GCC runtime libraries", [{ name: "gcc-mingw-w64-x86-64-posix", files: ["libgcc.a"] }]],
      ],
    );
  });

  const refusals = [
    {
      name: "a library from a package without a notice",
      file: "/usr/x86_64-w64-mingw32/lib/libz.a",
      error: /libz\.a \(Debian package libz-mingw-w64\) has no notice/,
    },
    {
      name: "a library that no package holds",
      file: "/opt/vendor/libfoo.a",
      error: /\/opt\/vendor\/libfoo\.a belongs to no Debian package/,
    },
  ];
  for (const { name, file, error } of refusals)
    it(`fails the release on ${name}`, () => {
      const sorted = sortLinkedFiles(inputs(...ours, ...toolchain, file), build, owners);
      assert.throws(() => componentsFor(sorted, table), error);
    });

  it("lets the program import only DLLs that every Windows has", () => {
    assert.deepEqual(checkImports(["kernel32.dll", "MSVCRT.dll"], ["KERNEL32.dll", "msvcrt.dll"]), [
      "kernel32.dll",
      "MSVCRT.dll",
    ]);
    assert.throws(
      () => checkImports(["KERNEL32.dll", "libwinpthread-1.dll"], ["KERNEL32.dll"]),
      /imports libwinpthread-1\.dll, which Windows does not provide/,
    );
  });

  it("takes a notice's excerpts from line to line, and fails when a line is gone", () => {
    const file = "intro\nSTART\nkept\nEND\nskipped\nSECOND\nEND\n";
    const read = () => file;
    const notice = {
      file: "f",
      excerpts: [
        { from: "START", to: "END" },
        { from: "SECOND", to: "END" },
      ],
    };
    assert.equal(noticeText(notice, read), "START\nkept\nEND\n\nSECOND\nEND");
    assert.throws(
      () => noticeText({ file: "f", excerpts: [{ from: "GONE", to: "END" }] }, read),
      /no lines from "GONE"/,
    );
    assert.throws(() => noticeText({ file: "/nonexistent/copyright" }), /read notice \/nonexistent\/copyright/);
  });

  it("reads the owners of the real toolchain's files from Debian", () => {
    const owners = debianOwners(["/usr/x86_64-w64-mingw32/lib/libmingwex.a", "/nonexistent/libfoo.a"]);
    assert.deepEqual([...owners], [["/usr/x86_64-w64-mingw32/lib/libmingwex.a", "mingw-w64-x86-64-dev"]]);
  });
});

describe("bundled components", () => {
  let dir;
  before(() => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), "quillvane-bundled-"));
  });
  after(() => fs.rmSync(dir, { recursive: true, force: true }));

  // Every package goes into the extension's bundle; those marked `uninstall`
  // into the uninstall script's too.
  function extension(name, packages) {
    const root = path.join(dir, name);
    const inputs = { "src/extension.ts": {} };
    const uninstallInputs = { "src/uninstall.ts": {} };
    for (const [pkg, { license, licenseFile, uninstall }] of Object.entries(packages)) {
      const pkgDir = path.join(root, "node_modules", pkg);
      fs.mkdirSync(pkgDir, { recursive: true });
      fs.writeFileSync(path.join(pkgDir, "package.json"), JSON.stringify({ name: pkg, version: "1.0.0", license }));
      if (licenseFile) fs.writeFileSync(path.join(pkgDir, licenseFile), `${pkg} licence text\n`);
      inputs[`node_modules/${pkg}/lib/index.js`] = {};
      if (uninstall) uninstallInputs[`node_modules/${pkg}/lib/index.js`] = {};
    }
    const outputs = { "out/extension.js": { inputs }, "out/uninstall.js": { inputs: uninstallInputs } };
    fs.writeFileSync(
      path.join(root, "meta.json"),
      JSON.stringify({ inputs: { ...inputs, ...uninstallInputs }, outputs }),
    );
    return root;
  }

  it("gives each bundled package with its licence file, declared licence and the bundles holding it", () => {
    const root = extension("ok", {
      "@scope/b": { license: "ISC", licenseFile: "LICENSE", uninstall: true },
      a: { license: "MIT", licenseFile: "LICENSE.md" },
    });
    assert.deepEqual(
      bundledComponents(root, "meta.json").map(({ name, license, text, bundles }) => [name, license, text, bundles]),
      [
        ["@scope/b", "ISC", "@scope/b licence text", ["extension/out/extension.js", "extension/out/uninstall.js"]],
        ["a", "MIT", "a licence text", ["extension/out/extension.js"]],
      ],
    );
  });

  const refusals = [
    {
      name: "no licence file",
      packages: { a: { license: "MIT" } },
      error: /a \(node_modules\/a\) ships no licence file/,
    },
    {
      name: "no declared licence",
      packages: { a: { licenseFile: "LICENSE" } },
      error: /a \(node_modules\/a\) declares no licence/,
    },
  ];
  for (const { name, packages, error } of refusals)
    it(`fails on a bundled package with ${name}`, () => {
      assert.throws(() => bundledComponents(extension(name.replaceAll(" ", "-"), packages), "meta.json"), error);
    });
});

describe("release folder of the real build, without a key", () => {
  let dir;
  let first;
  let second;
  const sha256 = (file) => createHash("sha256").update(fs.readFileSync(file)).digest("hex");
  before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), "quillvane-release-"));
    first = { out: path.join(dir, "a"), ...(await runRelease(path.join(dir, "a"))) };
    second = { out: path.join(dir, "b"), ...(await runRelease(path.join(dir, "b"))) };
  });
  after(() => fs.rmSync(dir, { recursive: true, force: true }));

  it("ships the unsigned build, says so in one line, and gives the same bytes every time", () => {
    assert.equal(first.status, 0, first.output);
    // Lines that say "unsigned", not the ones that merely name the hash file.
    const unsignedLines = first.output.split("\n").filter((l) => /unsigned(?!\.exe\.sha256)/.test(l));
    assert.deepEqual(unsignedLines, [
      "release: no signing key (SIGN_PKCS12, or SIGN_CERT and SIGN_KEY): QuillVaneSetup.exe is unsigned",
    ]);
    assertChecksumsPass(first.out);
    const files = [
      "QuillVaneSetup.exe",
      "QuillVaneSetup.unsigned.exe.sha256",
      "SHA256SUMS",
      "THIRD-PARTY-NOTICES.txt",
      "quillvane-ai-1.4.0.vsix",
      "sbom.cdx.json",
    ];
    assert.deepEqual(fs.readdirSync(first.out).sort(), files);
    for (const f of files)
      assert.ok(fs.readFileSync(path.join(first.out, f)).equals(fs.readFileSync(path.join(second.out, f))), f);
    assert.equal(
      sha256(path.join(first.out, "QuillVaneSetup.exe")),
      sha256(path.join(repoRoot, "dist/QuillVaneSetup.exe")),
    );
    // Unsigned, the shipped program is the unsigned build its own file names.
    assert.equal(
      fs.readFileSync(path.join(first.out, "QuillVaneSetup.unsigned.exe.sha256"), "utf8"),
      `${sha256(path.join(repoRoot, "dist/QuillVaneSetup.exe"))}  QuillVaneSetup.unsigned.exe\n`,
    );
  });

  // What the real link and bundle hold, found here again from the map,
  // Debian's file list and esbuild's metafile.
  const linkedPackages = () => {
    const build = path.join(repoRoot, "build/installer");
    const inputs = linkedInputs(fs.readFileSync(path.join(build, "QuillVaneSetup.map"), "utf8"));
    const owners = debianOwners(inputs.map(({ file }) => path.resolve(build, file)));
    return [...sortLinkedFiles(inputs, build, owners).packages.keys()];
  };
  const bundled = () => bundledComponents(path.join(repoRoot, "extension"), "out/extension.meta.json");

  it("has a notice for every package the program links and the package bundles", () => {
    const notices = fs.readFileSync(path.join(first.out, "THIRD-PARTY-NOTICES.txt"), "utf8");
    const packages = linkedPackages();
    assert.ok(packages.includes("mingw-w64-x86-64-dev"), "the MinGW-w64 runtime is linked");
    for (const pkg of packages) {
      const component = table.find((c) => c.packages.includes(pkg));
      assert.ok(component, pkg);
      assert.match(notices, new RegExp(`Debian package ${pkg} `));
      assert.ok(notices.includes(`${component.name}\n\n${noticeText(component.notice)}`), component.name);
    }
    assert.match(notices, /^License: ZPL-2\.1$/m);
    assert.ok(bundled().length > 0, "the bundle holds a package");
    for (const p of bundled()) assert.ok(notices.includes(`${p.name} ${p.version}\n\n${p.text}`), p.name);
  });

  it("lists both files with their hashes and every linked and bundled package in the SBOM", () => {
    const sbom = JSON.parse(fs.readFileSync(path.join(first.out, "sbom.cdx.json"), "utf8"));
    assert.equal(sbom.bomFormat, "CycloneDX");
    assert.equal(sbom.specVersion, "1.5");
    assert.match(sbom.serialNumber, /^urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    const hashOf = (name) => sbom.components.find((c) => c.name === name)?.hashes[0].content;
    assert.equal(hashOf("QuillVaneSetup.exe"), sha256(path.join(repoRoot, "dist/QuillVaneSetup.exe")));
    assert.equal(hashOf("quillvane-ai-1.4.0.vsix"), sha256(path.join(repoRoot, "dist/quillvane-ai-1.4.0.vsix")));
    const purls = sbom.components.filter((c) => c.purl).map((c) => c.purl.replace(/@.*/, ""));
    assert.deepEqual(
      purls.sort(),
      [...linkedPackages().map((p) => `pkg:deb/debian/${p}`), ...bundled().map((p) => `pkg:npm/${p.name}`)].sort(),
    );
    const refs = new Set([...sbom.components.map((c) => c["bom-ref"]), sbom.metadata.component["bom-ref"]]);
    for (const d of sbom.dependencies) for (const r of [d.ref, ...d.dependsOn]) assert.ok(refs.has(r), r);
  });
});
