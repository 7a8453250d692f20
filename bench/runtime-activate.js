// Loading the bundle and running activate with four candidate files, in a
// fresh Node process per sample with our fake editor. Prints the median of
// load + activate, of activate alone, and of the start-up registration pass
// that runs just after it.
// Run: bench/runtime-run.sh (builds the bundle and the fake editor first).
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const extensionRoot = path.join(__dirname, "../extension");
const standinBinDir = path.join(extensionRoot, "test/fixtures/bin");
const samples = 21;

if (process.argv[2] === "--sample") {
  // Child: one editor window starting up.
  const { fake, openWorkspace } = require(path.join(extensionRoot, "out-test/test/support/editor.js"));
  openWorkspace(process.argv[3]);
  const start = process.hrtime.bigint();
  const extension = require(path.join(extensionRoot, "out/extension.js"));
  const loaded = process.hrtime.bigint();
  extension.activate({
    subscriptions: [],
    extensionUri: fake.Uri.file(extensionRoot),
    globalStorageUri: fake.Uri.file(path.join(process.argv[3], "..", "storage")),
    globalState: new fake.Memento(),
  });
  const end = process.hrtime.bigint();
  // The pass gives the loop back between files: it has ended when nothing is
  // left to run.
  process.once("beforeExit", () => {
    const passed = process.hrtime.bigint();
    const written = fake.recorded.channels[0].lines.filter((l) => l.includes("Auto-registered")).length;
    process.stdout.write(
      JSON.stringify({
        total: Number(end - start) / 1e6,
        activate: Number(end - loaded) / 1e6,
        pass: Number(passed - end) / 1e6,
        written,
      }),
    );
  });
  return;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const base = fs.mkdtempSync(path.join(os.tmpdir(), "quillvane-bench-"));
const home = path.join(base, "home");
const root = path.join(base, "ws");
const files = [
  path.join(home, ".config", "Claude", "claude_desktop_config.json"),
  path.join(home, ".cursor", "mcp.json"),
  path.join(root, ".cursor", "mcp.json"),
  path.join(root, ".vscode", "mcp.json"),
];
const existing = JSON.stringify(
  { theme: "dark", mcpServers: { git: { command: "uvx", args: ["mcp-server-git"] } } },
  null,
  4,
);

const totals = [];
const activates = [];
const passes = [];
for (let i = 0; i < samples; i++) {
  // Every sample finds four files without our entry and writes all four;
  // with no record, none counts as removed by the user.
  fs.rmSync(path.join(home, ".local", "state"), { recursive: true, force: true });
  for (const file of files) {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, existing);
  }
  const result = JSON.parse(
    execFileSync(process.execPath, [__filename, "--sample", root], {
      // The stand-in backend on PATH: found, so the pass writes.
      env: { ...process.env, HOME: home, PATH: `${standinBinDir}${path.delimiter}${process.env.PATH}` },
      encoding: "utf8",
    }),
  );
  if (result.written !== 4) throw new Error(`sample ${i} wrote ${result.written} files, not 4`);
  totals.push(result.total);
  activates.push(result.activate);
  passes.push(result.pass);
}
fs.rmSync(base, { recursive: true, force: true });
console.log(
  `load bundle + activate, median of ${samples}: ${median(totals).toFixed(2)} ms` +
    ` (activate alone ${median(activates).toFixed(2)} ms); the start-up pass after it, 4 candidate files written:` +
    ` ${median(passes).toFixed(2)} ms`,
);
