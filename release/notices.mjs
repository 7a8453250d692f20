// THIRD-PARTY-NOTICES.txt: what each shipped file carries from others, then
// each notice in full.
const RULE = "=".repeat(72);

// exe: [{ component, packages: [{ name, version, files }], text }];
// vsix: [{ name, version, license, text }].
export function noticesText({ product, version, exeName, vsixName, exe, vsix }) {
  const summary = [
    `${product} ${version}: third-party software and its notices`,
    "",
    `${exeName} links, from the MinGW-w64 toolchain (as the linker's map shows):`,
    ...exe.map(
      ({ component, packages }) =>
        `  - ${component.name}: ` +
        packages.map((p) => `${p.files.join(", ")} (Debian package ${p.name} ${p.version})`).join("; "),
    ),
    "",
    `${vsixName} bundles (as esbuild's metafile shows):`,
    ...(vsix.length
      ? vsix.map((p) => `  - ${p.name} ${p.version} (${p.license}), in ${p.bundles.join(" and ")}`)
      : ["  - nothing"]),
  ];
  const sections = [
    ...exe.map(({ component, text }) => `${component.name}\n\n${text}`),
    ...vsix.map((p) => `${p.name} ${p.version}\n\n${p.text}`),
  ];
  return [summary.join("\n"), ...sections].join(`\n\n${RULE}\n\n`) + "\n";
}
