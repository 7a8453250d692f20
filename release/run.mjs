// Runs a program with an argument vector (no shell) and returns what it said;
// fails, naming the program, when it cannot start or exits non-zero.
import { spawnSync } from "node:child_process";

export function run(program, args, { allowFailure = false } = {}) {
  const r = spawnSync(program, args, { encoding: "utf8", maxBuffer: 64 * 1024 * 1024 });
  if (r.error) throw new Error(`run ${program}: ${r.error.message}`, { cause: r.error });
  const output = r.stdout + r.stderr;
  if (r.status !== 0 && !allowFailure)
    throw new Error(`${program} ${args[0]}: exit status ${r.status ?? r.signal}\n${output.trim()}`);
  return { status: r.status, stdout: r.stdout, output };
}
