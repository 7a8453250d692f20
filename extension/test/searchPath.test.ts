import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { findOnSearchPath, isBareName } from "../src/core/searchPath";
import { posixOnly, tempDir } from "./support/editor";

function isExecutable(candidate: string): boolean {
  try {
    fs.accessSync(candidate, fs.constants.X_OK);
    return fs.statSync(candidate).isFile();
  } catch {
    return false;
  }
}

test("POSIX: absolute entries only, executable files only, in order", posixOnly("permission bits, POSIX paths"), () => {
  const root = tempDir("path");
  const dirs = ["plain", "folder", "exec", "later"].map((name) => path.join(root, name));
  dirs.forEach((dir) => fs.mkdirSync(dir));
  fs.writeFileSync(path.join(dirs[0], "quillvane"), "not executable", { mode: 0o644 });
  fs.mkdirSync(path.join(dirs[1], "quillvane"));
  fs.writeFileSync(path.join(dirs[2], "quillvane"), "#!/bin/sh\n", { mode: 0o755 });
  fs.writeFileSync(path.join(dirs[3], "quillvane"), "#!/bin/sh\n", { mode: 0o755 });
  const cwd = process.cwd();
  try {
    // The working directory holds a program too; "", "." and relative
    // entries must not reach it.
    process.chdir(dirs[3]);
    const PATH = ["", ".", "later", ...dirs].join(":");
    assert.strictEqual(
      findOnSearchPath("quillvane", { platform: "linux", PATH, isExecutable }),
      path.join(dirs[2], "quillvane"),
    );
    assert.strictEqual(findOnSearchPath("quillvane", { platform: "linux", PATH: ":.:later", isExecutable }), undefined);
  } finally {
    process.chdir(cwd);
  }
});

test("Windows: ';' entries, quotes removed, .com before .exe, relative entries skipped", () => {
  const present = new Set([
    "C:\\Program Files\\Q\\quillvane.exe",
    "C:\\Program Files\\Q\\quillvane.com",
    "C:\\Later\\quillvane.exe",
    "rel\\quillvane.exe",
  ]);
  const env = (PATH: string) => ({ platform: "win32" as const, PATH, isExecutable: (p: string) => present.has(p) });
  assert.strictEqual(
    findOnSearchPath("quillvane", env('rel;C:\\Empty;"C:\\Program Files\\Q";C:\\Later')),
    "C:\\Program Files\\Q\\quillvane.com",
  );
  assert.strictEqual(findOnSearchPath("quillvane", env("rel;.;C:\\Later")), "C:\\Later\\quillvane.exe");
  assert.strictEqual(findOnSearchPath("quillvane", env("rel;.")), undefined);
});

test("bare names are those without a directory part", () => {
  const cases: [string, NodeJS.Platform, boolean][] = [
    ["quillvane", "linux", true],
    ["./quillvane", "linux", false],
    ["bin/quillvane", "linux", false],
    ["quillvane", "win32", true],
    ["quillvane.exe", "win32", true],
    ["bin\\quillvane", "win32", false],
    ["C:quillvane", "win32", false],
  ];
  for (const [program, platform, bare] of cases)
    assert.strictEqual(isBareName(program, platform), bare, `${program} on ${platform}`);
});
