// Runs release/release.mjs into `outDir` with the given signing variables (and
// no others from the caller's environment); resolves with its exit status and
// output. Asynchronous, so a server in the test's own process can answer it.
import { execFile } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");

export function runRelease(outDir, signing = {}) {
  const env = Object.fromEntries(Object.entries(process.env).filter(([name]) => !name.startsWith("SIGN_")));
  return new Promise((resolve) => {
    execFile(
      process.execPath,
      [path.join(repoRoot, "release/release.mjs"), outDir],
      { env: { ...env, ...signing }, cwd: repoRoot },
      (err, stdout, stderr) => resolve({ status: err ? (err.code ?? 1) : 0, stdout, stderr, output: stdout + stderr }),
    );
  });
}
