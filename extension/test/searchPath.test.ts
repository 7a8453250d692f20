import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { findOnSearchPath, isBareName } from "../src/backend/core/searchPath";
import { tempDir } from "./support/editor";

function isExecutable(candidate: string): boolean {
  try {
    fs.accessSync(candidate, fs.constants.X_OK);
    return fs.statSync(candidate).isFile();
  } catch {
    return false;
  }
}

test(
  "POSIX: absolute entries only, executable files only, in order",
  { skip: process.platform === "win32" && "execute permission bits" },
  () => {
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
      assert.strictEqual(
        findOnSearchPath("quillvane", { platform: "linux", PATH: ":.:later", isExecutable }),
        undefined,
      );
    } finally {
      process.chdir(cwd);
    }
  },
);

test("Windows: ';' entries, quotes removed, relative entries skipped, PATHEXT in its order", () => {
  // File names compare case-insensitively on Windows, as isExecutable does here.
  const cases: { name: string; files: string[]; PATH: string; PATHEXT?: string; want: string | undefined }[] = [
    {
      name: "quoted entry; .com before .exe",
      files: ["C:\\Program Files\\Q\\quillvane.exe", "C:\\Program Files\\Q\\quillvane.com", "C:\\Later\\quillvane.exe"],
      PATH: 'rel;C:\\Empty;"C:\\Program Files\\Q";C:\\Later',
      want: "C:\\Program Files\\Q\\quillvane.com",
    },
    {
      name: "relative entries and the current folder skipped",
      files: ["rel\\quillvane.exe", "quillvane.exe", ".\\quillvane.exe", "C:\\Later\\quillvane.exe"],
      PATH: "rel;.;;C:\\Later",
      want: "C:\\Later\\quillvane.exe",
    },
    { name: "nothing but relative entries", files: ["rel\\quillvane.exe"], PATH: "rel;.", want: undefined },
    {
      name: "PATHEXT unset: a batch file is found",
      files: ["C:\\Scripts\\quillvane.cmd"],
      PATH: "C:\\Scripts",
      want: "C:\\Scripts\\quillvane.cmd",
    },
    {
      name: "PATHEXT empty: the system's default list",
      files: ["C:\\Scripts\\quillvane.bat"],
      PATH: "C:\\Scripts",
      PATHEXT: "",
      want: "C:\\Scripts\\quillvane.bat",
    },
    {
      name: "an earlier entry wins over a better extension",
      files: ["C:\\A\\quillvane.cmd", "C:\\B\\quillvane.exe"],
      PATH: "C:\\A;C:\\B",
      want: "C:\\A\\quillvane.cmd",
    },
    {
      name: "PATHEXT order within an entry, any case, empty items and a missing dot",
      files: ["C:\\A\\QUILLVANE.EXE", "C:\\A\\quillvane.cmd"],
      PATH: "C:\\A",
      PATHEXT: ";.Cmd;;EXE",
      want: "C:\\A\\quillvane.cmd",
    },
    {
      name: "an extension PATHEXT leaves out is not tried",
      files: ["C:\\A\\quillvane.cmd", "C:\\B\\quillvane.exe"],
      PATH: "C:\\A;C:\\B",
      PATHEXT: ".EXE",
      want: "C:\\B\\quillvane.exe",
    },
  ];
  for (const c of cases) {
    const present = new Set(c.files.map((file) => file.toLowerCase()));
    const found = findOnSearchPath("quillvane", {
      platform: "win32",
      PATH: c.PATH,
      PATHEXT: c.PATHEXT,
      isExecutable: (candidate) => present.has(candidate.toLowerCase()),
    });
    assert.strictEqual(found, c.want, c.name);
  }
});

test("Windows: a name that already ends in a PATHEXT extension is tried as it is", () => {
  const present = new Set(["c:\\a\\quillvane.exe", "c:\\a\\quillvane.exe.com"]);
  const env = { platform: "win32" as const, PATH: "C:\\A", isExecutable: (p: string) => present.has(p.toLowerCase()) };
  assert.strictEqual(findOnSearchPath("quillvane.EXE", env), "C:\\A\\quillvane.EXE");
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
