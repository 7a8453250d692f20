// The start-up registration pass over a realistic home (bench/realistic-home.mjs:
// all ten AI clients, every file already holding our entry, a Claude Code
// ~/.claude.json of 20 MB), with the compiled sources under our fake editor.
// Each figure is a ratio within this run, so that the machine's load cancels:
//   - the pass's longest stretch without giving the event loop back, when
//     every file holds our entry but changed since the last pass, against one
//     JSON.parse of ~/.claude.json (goal: at most 2);
//   - the pass over unchanged files against the pass over changed ones (goal:
//     close to nothing: stat calls only);
//   - the pass that writes our entry into ~/.claude.json for the first time,
//     the other files unchanged, against one JSON.parse of it (goal: at most 10).
// Run: node bench/start-pass.mjs [SAMPLES] [MB] (builds the sources first).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { makeRealisticHome } from "./realistic-home.mjs";

const samples = Number(process.argv[2] ?? 7);
const megabytes = Number(process.argv[3] ?? 20);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const extension = path.join(root, "extension");
execFileSync("npx", ["tsc", "-p", "tsconfig.test.json"], { cwd: extension, stdio: "inherit" });

const require = createRequire(import.meta.url);
const { channel, fake, openWorkspace } = require(path.join(extension, "out-test/test/support/editor.js"));
const { autoConfigureAIEnvironments, useGlobalStorage } = require(
  path.join(extension, "out-test/src/mcp/registration.js"),
);

const base = fs.mkdtempSync(path.join(os.tmpdir(), "quillvane-bench-pass-"));
const home = path.join(base, "home");
const workspace = path.join(base, "ws");
const storage = path.join(base, "storage");
const program = path.join(extension, "test/fixtures/bin/quillvane");
process.env.HOME = home;
for (const name of ["XDG_STATE_HOME", "CLAUDE_CONFIG_DIR", "CODEX_HOME", "USERPROFILE"]) delete process.env[name];
fake.reset();
fake.settings.user["quillvane.binaryPath"] = program;
openWorkspace(workspace);
useGlobalStorage(path.join(storage, "wrenfold.quillvane-ai"));
const files = makeRealisticHome(home, {
  program,
  claudeJsonBytes: megabytes * 1_000_000,
  workspace,
  globalStorage: storage,
});
const claudeJson = files[0];
const output = channel();
const record = path.join(home, ".local/state/quillvane/mcp-registrations.json");

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const milliseconds = (from) => Number(process.hrtime.bigint() - from) / 1e6;

// The pass's wall time, and its longest stretch between two turns of the loop.
async function timedPass() {
  let longest = 0;
  let last = process.hrtime.bigint();
  let running = true;
  const tick = () => {
    const now = process.hrtime.bigint();
    longest = Math.max(longest, Number(now - last) / 1e6);
    last = now;
    if (running) setImmediate(tick);
  };
  setImmediate(tick);
  const start = process.hrtime.bigint();
  await autoConfigureAIEnvironments(output, true);
  const wall = milliseconds(start);
  running = false;
  return { wall, longest };
}

// Each file rewritten as it was, so that it is another file to a stat.
function touchAll() {
  for (const file of files) {
    const text = fs.readFileSync(file);
    fs.writeFileSync(`${file}.bench`, text);
    fs.renameSync(`${file}.bench`, file);
  }
}

function parseTime() {
  const text = fs.readFileSync(claudeJson, "utf8");
  const start = process.hrtime.bigint();
  JSON.parse(text);
  return milliseconds(start);
}

const parses = [];
const changed = [];
const unchanged = [];
const firstWrites = [];
const withEntry = fs.readFileSync(claudeJson, "utf8");
const document = JSON.parse(withEntry);
delete document.mcpServers.quillvane;
const withoutEntry = JSON.stringify(document, null, 2);
await autoConfigureAIEnvironments(output, true);
for (let i = 0; i < samples; i++) {
  parses.push(parseTime());
  touchAll();
  changed.push(await timedPass());
  unchanged.push(await timedPass());
  // A first write: no record of an earlier one (which would mark it removed).
  fs.writeFileSync(claudeJson, withoutEntry);
  fs.rmSync(record, { force: true });
  firstWrites.push((await timedPass()).wall);
}
const written = output.lines.filter((line) => line.includes(`Auto-registered MCP server in: ${claudeJson}`)).length;
if (written < samples) throw new Error(`bench: the pass wrote ~/.claude.json ${written} times, want ${samples}`);
if (output.lines.some((line) => line.includes("Skipping"))) throw new Error(output.lines.join("\n"));

const parse = median(parses);
const longest = median(changed.map((r) => r.longest));
const changedWall = median(changed.map((r) => r.wall));
const unchangedWall = median(unchanged.map((r) => r.wall));
const firstWrite = median(firstWrites);
const size = fs.statSync(claudeJson).size;
console.log(`~/.claude.json ${(size / 1e6).toFixed(1)} MB, ${files.length} client files, median of ${samples}`);
console.log(`JSON.parse of it                          ${parse.toFixed(1)} ms`);
console.log(
  `longest stretch of a pass, files changed  ${longest.toFixed(1)} ms   ratio ${(longest / parse).toFixed(2)} (goal <= 2)`,
);
console.log(`pass, every file changed                  ${changedWall.toFixed(1)} ms`);
console.log(
  `pass, every file unchanged                ${unchangedWall.toFixed(1)} ms   ratio ${(unchangedWall / changedWall).toFixed(3)} of the changed pass`,
);
console.log(
  `pass writing our entry into it first      ${firstWrite.toFixed(1)} ms   ratio ${(firstWrite / parse).toFixed(2)} (goal <= 10)`,
);
fs.rmSync(base, { recursive: true, force: true });
