// Wall time of the uninstall script (the bundle the editor runs once the
// extension is gone, with a few seconds to live) taking back a record of 48
// entries, each in a client file of its own that also holds a server of the
// user's; against Node starting an empty script. Fresh files for each run.
// Usage: node bench/uninstall-script.mjs [RUNS]   (after make; default 9)
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { repoRoot } from "../e2e/lib/fixtures.js";

const runs = Number(process.argv[2] ?? 9);
const files = 48;
const script = join(repoRoot, "extension/out/uninstall.js");
const entry = { command: "/home/user/.local/bin/quillvane", args: ["mcp"] };

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// A home with `files` client files and the record naming our entry in each.
function makeHome() {
  const home = mkdtempSync(join(tmpdir(), "quillvane-bench-uninstall-"));
  const registrations = [];
  for (let i = 0; i < files; i++) {
    const file = join(home, `client-${i}`, "mcp.json");
    mkdirSync(join(home, `client-${i}`));
    const servers = { files: { command: "npx", args: ["files-server"] }, quillvane: entry };
    writeFileSync(file, JSON.stringify({ mcpServers: servers }, null, 2) + "\n");
    registrations.push({
      file,
      format: "json",
      serversKey: "mcpServers",
      name: "quillvane",
      value: entry,
      createdFile: false,
      createdServers: false,
    });
  }
  const record = join(home, ".local/state/quillvane/mcp-registrations.json");
  mkdirSync(join(home, ".local/state/quillvane"), { recursive: true });
  writeFileSync(record, JSON.stringify({ registrations }, null, 2) + "\n");
  return { home, record };
}

// Milliseconds from spawn to exit of `node ARGS` in `home`.
function timed(args, home) {
  const env = { PATH: process.env.PATH, HOME: home };
  const start = process.hrtime.bigint();
  const ran = spawnSync(process.execPath, args, { cwd: home, env, encoding: "utf8" });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (ran.status !== 0) throw new Error(`node ${args.join(" ")}: exit ${ran.status}\n${ran.stderr}`);
  return ms;
}

const withRecord = [];
const empty = [];
for (let i = 0; i < runs; i++) {
  const { home, record } = makeHome();
  try {
    withRecord.push(timed([script], home));
    const left = JSON.parse(readFileSync(record, "utf8")).registrations.length;
    const kept = JSON.parse(readFileSync(join(home, "client-0/mcp.json"), "utf8")).mcpServers;
    if (left !== 0 || kept.quillvane || !kept.files)
      throw new Error(
        `uninstall script in ${home}: ${left} registration(s) left, client-0 holds ${Object.keys(kept).join(", ")}`,
      );
    empty.push(timed(["-e", ""], home));
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}
console.log(`uninstall script, ${files} recorded entries, median of ${runs}: ${median(withRecord).toFixed(0)} ms`);
console.log(`node with an empty script, median of ${runs}: ${median(empty).toFixed(0)} ms (Node ${process.version})`);
