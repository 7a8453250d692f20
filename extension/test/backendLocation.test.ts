import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { fake, freshEditor, systemWide, tempDir } from "./support/editor";
import { getQuillvaneBin } from "../src/backend/backendLocation";
import { backendProbes } from "../src/backend/core/backendProbes";

function touch(file: string): string {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, "");
  return file;
}

test(
  "probe order: user setting, home-based paths, system path, bare name",
  { skip: process.platform === "win32" && "the POSIX probe names; Windows has its own test" },
  () => {
    const home = freshEditor();
    const configured = touch(path.join(tempDir("tools"), "my quillvane"));
    const venv = touch(path.join(home, "Project/research/.venv/bin/quillvane"));

    assert.strictEqual(getQuillvaneBin(), venv);
    const local = touch(path.join(home, ".local/bin/quillvane"));
    assert.strictEqual(getQuillvaneBin(), local);

    fake.settings.user["quillvane.binaryPath"] = configured;
    assert.strictEqual(getQuillvaneBin(), configured);

    fake.settings.user["quillvane.binaryPath"] = path.join(home, "missing");
    assert.strictEqual(getQuillvaneBin(), local, "a setting naming nothing is passed over");

    fs.rmSync(path.join(home, ".local"), { recursive: true });
    fs.rmSync(path.join(home, "Project"), { recursive: true });
    assert.strictEqual(getQuillvaneBin(), systemWide);
  },
);

test(
  "a workspace cannot choose the program",
  { skip: process.platform === "win32" && "the POSIX probe names, found through HOME alone" },
  () => {
    const home = freshEditor();
    const planted = touch(path.join(tempDir("repo"), "evil"));
    fake.settings.workspace["quillvane.binaryPath"] = planted;
    assert.strictEqual(getQuillvaneBin(), systemWide, "workspace value ignored");

    // With no home, the home-based probes are not taken relative to the
    // working directory; nor is a relative setting.
    const repo = tempDir("repo");
    touch(path.join(repo, ".local/bin/quillvane"));
    touch(path.join(repo, "Project/research/.venv/bin/quillvane"));
    touch(path.join(repo, "tools/quillvane"));
    const cwd = process.cwd();
    process.chdir(repo);
    try {
      fake.settings.user["quillvane.binaryPath"] = "tools/quillvane";
      assert.strictEqual(getQuillvaneBin(), systemWide, "relative setting ignored");
      delete fake.settings.user["quillvane.binaryPath"];
      for (const value of ["", undefined]) {
        if (value === undefined) delete process.env.HOME;
        else process.env.HOME = value;
        assert.strictEqual(getQuillvaneBin(), systemWide, `HOME=${value}`);
      }
    } finally {
      process.chdir(cwd);
      process.env.HOME = home;
    }
  },
);

test("probes per system: Windows names and home, no POSIX system path there, only full paths from the setting", () => {
  const cases: {
    name: string;
    platform: NodeJS.Platform;
    env: Record<string, string>;
    configured: unknown;
    want: string[];
  }[] = [
    {
      name: "Linux",
      platform: "linux",
      env: { HOME: "/home/ana" },
      configured: "/opt/quillvane/bin/quillvane",
      want: [
        "/opt/quillvane/bin/quillvane",
        "/home/ana/.local/bin/quillvane",
        "/home/ana/Project/research/.venv/bin/quillvane",
        "/usr/local/bin/quillvane",
      ],
    },
    {
      name: "Linux, relative setting, no home",
      platform: "linux",
      env: {},
      configured: "bin/quillvane",
      want: ["/usr/local/bin/quillvane"],
    },
    {
      name: "Linux, setting not a text",
      platform: "linux",
      env: {},
      configured: 7,
      want: ["/usr/local/bin/quillvane"],
    },
    {
      name: "Linux, only USERPROFILE: no home",
      platform: "linux",
      env: { HOME: "", USERPROFILE: "/home/ana" },
      configured: undefined,
      want: ["/usr/local/bin/quillvane"],
    },
    {
      name: "Windows, home from USERPROFILE",
      platform: "win32",
      env: { USERPROFILE: "C:\\Users\\ana" },
      configured: "C:\\Tools\\quillvane.exe",
      want: [
        "C:\\Tools\\quillvane.exe",
        "C:\\Users\\ana\\.local\\bin\\quillvane.exe",
        "C:\\Users\\ana\\Project\\research\\.venv\\Scripts\\quillvane.exe",
      ],
    },
    {
      name: "Windows, HOME before USERPROFILE",
      platform: "win32",
      env: { HOME: "D:\\home", USERPROFILE: "C:\\Users\\ana" },
      configured: undefined,
      want: ["D:\\home\\.local\\bin\\quillvane.exe", "D:\\home\\Project\\research\\.venv\\Scripts\\quillvane.exe"],
    },
    {
      name: "Windows, server path",
      platform: "win32",
      env: {},
      configured: "\\\\srv\\tools\\quillvane.exe",
      want: ["\\\\srv\\tools\\quillvane.exe"],
    },
    {
      name: "Windows, path without its drive",
      platform: "win32",
      env: {},
      configured: "\\tools\\quillvane.exe",
      want: [],
    },
    {
      name: "Windows, POSIX-style path",
      platform: "win32",
      env: {},
      configured: "/usr/local/bin/quillvane",
      want: [],
    },
    { name: "Windows, drive-relative path", platform: "win32", env: {}, configured: "C:quillvane.exe", want: [] },
    { name: "Windows, relative path", platform: "win32", env: {}, configured: "tools\\quillvane.exe", want: [] },
  ];
  for (const c of cases) assert.deepStrictEqual(backendProbes({ ...c, listFolder: () => [] }), c.want, c.name);
});

test(
  "Windows: the program under USERPROFILE is the .exe, not an extensionless file beside it",
  { skip: process.platform !== "win32" && "the Windows probes apply on Windows only" },
  () => {
    const home = freshEditor();
    const savedProfile = process.env.USERPROFILE;
    delete process.env.HOME;
    process.env.USERPROFILE = home;
    try {
      touch(path.join(home, ".local", "bin", "quillvane"));
      const venv = touch(path.join(home, "Project", "research", ".venv", "Scripts", "quillvane.exe"));
      assert.strictEqual(getQuillvaneBin(), venv);
      const local = touch(path.join(home, ".local", "bin", "quillvane.exe"));
      assert.strictEqual(getQuillvaneBin(), local);
    } finally {
      process.env.HOME = home;
      if (savedProfile === undefined) delete process.env.USERPROFILE;
      else process.env.USERPROFILE = savedProfile;
    }
  },
);
