// The input files a GNU ld link took code from, read from its map (-Map):
// - "Archive member included to satisfy reference by file (symbol)" names
//   each archive member pulled in, as `archive(member)` at the start of a
//   line (followed, on that line or the next, by what referenced it);
// - "LOAD file" lines name every input; plain objects (not archives) are
//   linked whole. "LOAD linker stubs" and "LOAD dll stuff" are ld's own.
// Returns [{ file, members }] in first-seen order; members is null for an
// object linked whole.
export function linkedInputs(mapText) {
  const inputs = new Map();
  const lines = mapText.split(/\r?\n/);
  const start = lines.indexOf("Archive member included to satisfy reference by file (symbol)");
  if (start !== -1) {
    for (const line of lines.slice(start + 1)) {
      if (/^(Discarded input sections|Allocating common symbols|Memory Configuration)$/.test(line)) break;
      const m = /^(\S[^(]*)\(([^()\s]+)\)(?:\s|$)/.exec(line);
      if (!m) continue;
      const [, file, member] = m;
      if (!inputs.has(file)) inputs.set(file, { file, members: [] });
      inputs.get(file).members.push(member);
    }
  }
  for (const line of lines) {
    const m = /^LOAD (.+)$/.exec(line);
    if (!m || m[1] === "linker stubs" || m[1] === "dll stuff" || /\.a$/.test(m[1])) continue;
    if (!inputs.has(m[1])) inputs.set(m[1], { file: m[1], members: null });
  }
  if (!mapText.includes("Linker script and memory map")) throw new Error("not a GNU ld map: no memory map");
  return [...inputs.values()];
}

// The DLL names in `objdump -p` output, in import-table order.
export function importedDlls(objdumpText) {
  return [...objdumpText.matchAll(/^\tDLL Name: (.+)$/gm)].map((m) => m[1].trim());
}
