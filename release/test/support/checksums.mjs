// What anyone checking a download runs: the plain `sha256sum -c` and its
// --strict form must pass in the release folder as it was built, and
// SHA256SUMS must name exactly the folder's other files.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

export function sha256sumCheck(dir, file, ...options) {
  const r = spawnSync("sha256sum", ["-c", ...options, file], { cwd: dir, encoding: "utf8" });
  assert.equal(r.status, 0, `sha256sum -c ${[...options, file].join(" ")} in ${dir}:\n${r.stdout}${r.stderr}`);
}

export function assertChecksumsPass(dir) {
  sha256sumCheck(dir, "SHA256SUMS");
  sha256sumCheck(dir, "SHA256SUMS", "--strict");
  const listed = fs
    .readFileSync(path.join(dir, "SHA256SUMS"), "utf8")
    .trimEnd()
    .split("\n")
    .map((line) => line.slice(66));
  assert.deepEqual(
    listed,
    fs
      .readdirSync(dir)
      .filter((f) => f !== "SHA256SUMS")
      .sort(),
  );
}
