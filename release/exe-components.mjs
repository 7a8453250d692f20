// Which third-party components the setup program links, derived from the
// files its link took code from, and the notice of each.
import fs from "node:fs";
import path from "node:path";
import { run } from "./run.mjs";

// Sorts the linked files into our own and those of the Debian packages that
// hold them. Our own: the build folder's objects and archives (the map names
// them relative to it), and the partitions link-time optimisation writes of
// them (`*.ltrans.o`, in a temporary folder; the toolchain's archives carry
// no LTO code). `owners` maps an absolute path to its package.
// Returns { own, packages: Map(package -> [file]), unowned }.
export function sortLinkedFiles(inputs, buildDir, owners) {
  const own = [];
  const unowned = [];
  const packages = new Map();
  for (const { file } of inputs) {
    const absolute = path.resolve(buildDir, file);
    const pkg = owners.get(absolute);
    if (pkg !== undefined) {
      if (!packages.has(pkg)) packages.set(pkg, []);
      packages.get(pkg).push(absolute);
    } else if (!path.relative(buildDir, absolute).startsWith("..") || /\.ltrans\.o$/.test(absolute)) own.push(absolute);
    else unowned.push(absolute);
  }
  return { own, packages, unowned };
}

// The table's components for the linked packages: [{ component, packages }],
// in table order. Fails on a file no package holds or a package with no entry.
export function componentsFor(sorted, table) {
  const problems = sorted.unowned.map((f) => `${f} belongs to no Debian package`);
  for (const [pkg, files] of sorted.packages)
    if (!table.some((c) => c.packages.includes(pkg)))
      problems.push(`${files.join(", ")} (Debian package ${pkg}) has no notice in release/components.mjs`);
  if (problems.length)
    throw new Error(`the setup program links what the release has no notice for:\n${problems.join("\n")}`);
  return table
    .map((component) => ({
      component,
      packages: component.packages
        .filter((p) => sorted.packages.has(p))
        .map((name) => ({ name, files: sorted.packages.get(name).map((f) => path.basename(f)) })),
    }))
    .filter((c) => c.packages.length > 0);
}

// The DLLs the program imports that every Windows has; fails on any other.
export function checkImports(dlls, systemDlls) {
  const known = new Set(systemDlls.map((d) => d.toLowerCase()));
  const other = dlls.filter((d) => !known.has(d.toLowerCase()));
  if (other.length)
    throw new Error(
      `the setup program imports ${other.join(", ")}, which Windows does not provide: ` +
        "link it statically and list its notice in release/components.mjs, or list it there as a system DLL",
    );
  return dlls;
}

// The notice text of a table entry: its file, or the excerpts of it that
// run from a line equal to `from` to one equal to `to`.
export function noticeText(notice, readFile = (f) => fs.readFileSync(f, "utf8")) {
  let text;
  try {
    text = readFile(notice.file);
  } catch (err) {
    throw new Error(`read notice ${notice.file}: ${err.message}`, { cause: err });
  }
  if (!notice.excerpts) return text.trim();
  const lines = text.split("\n");
  return notice.excerpts
    .map(({ from, to }) => {
      const start = lines.indexOf(from);
      const end = lines.indexOf(to, start);
      if (start === -1 || end === -1) throw new Error(`read notice ${notice.file}: no lines from "${from}" to "${to}"`);
      return lines.slice(start, end + 1).join("\n");
    })
    .join("\n\n");
}

// Debian's answer for who holds each file: Map(path -> package).
export function debianOwners(files) {
  const { stdout } = run("dpkg-query", ["-S", ...files], { allowFailure: true });
  const owners = new Map();
  for (const line of stdout.split("\n")) {
    const m = /^([^:\s,]+)(?::[a-z0-9]+)?: (\/.*)$/.exec(line);
    if (m) owners.set(m[2], m[1]);
  }
  return owners;
}

// { version, arch } of each installed Debian package named.
export function debianVersions(packages) {
  const { stdout } = run("dpkg-query", ["-W", "-f", "${Package}\t${Version}\t${Architecture}\n", ...packages]);
  return new Map(
    stdout
      .trim()
      .split("\n")
      .map((line) => line.split("\t"))
      .map(([name, version, arch]) => [name, { version, arch }]),
  );
}
