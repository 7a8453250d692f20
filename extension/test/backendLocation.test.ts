import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { fake, freshEditor, standInCopy, tempDir, withEnv } from "./support/editor";
import { getQuillvaneBin } from "../src/backend/backendLocation";
import { backendProbes } from "../src/backend/core/backendProbes";

// What is found when nothing of the test's is: this machine's system-wide
// install, if it has one (never probed on Windows).
const systemWide =
  process.platform !== "win32" && fs.existsSync("/usr/local/bin/quillvane") ? "/usr/local/bin/quillvane" : undefined;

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

test("probes per system: Windows names and home, no POSIX system path there, only full paths from the setting, then the Python installers' folders", () => {
  const cases: {
    name: string;
    platform: NodeJS.Platform;
    env: Record<string, string>;
    configured: unknown;
    // The names in each folder that is listed.
    folders?: Record<string, string[]>;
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
    {
      name: "Linux, the installers' folders in order, relative ones passed over",
      platform: "linux",
      env: {
        HOME: "/home/ana",
        PIPX_BIN_DIR: "/opt/pipx/bin",
        XDG_BIN_HOME: "bin",
        UV_TOOL_BIN_DIR: "/home/ana/uv-bin",
        APPDATA: "/home/ana/appdata",
      },
      configured: undefined,
      folders: { "/home/ana/Library/Python": ["3.12"], "/home/ana/appdata/Python": ["Python312"] },
      want: [
        "/home/ana/.local/bin/quillvane",
        "/home/ana/Project/research/.venv/bin/quillvane",
        "/usr/local/bin/quillvane",
        "/home/ana/uv-bin/quillvane",
        "/opt/pipx/bin/quillvane",
      ],
    },
    {
      name: "macOS, pip's folders newest first as numbers, then Homebrew's",
      platform: "darwin",
      env: { HOME: "/Users/ana", XDG_BIN_HOME: "/Users/ana/.bin" },
      configured: undefined,
      folders: { "/Users/ana/Library/Python": ["3.9", "3.12", ".DS_Store", "2.7", "3.10", "3.x", "3.11-old"] },
      want: [
        "/Users/ana/.local/bin/quillvane",
        "/Users/ana/Project/research/.venv/bin/quillvane",
        "/usr/local/bin/quillvane",
        "/Users/ana/.bin/quillvane",
        "/Users/ana/Library/Python/3.12/bin/quillvane",
        "/Users/ana/Library/Python/3.10/bin/quillvane",
        "/Users/ana/Library/Python/3.9/bin/quillvane",
        "/opt/homebrew/bin/quillvane",
      ],
    },
    {
      name: "macOS without a home: Homebrew's folder still",
      platform: "darwin",
      env: {},
      configured: undefined,
      want: ["/usr/local/bin/quillvane", "/opt/homebrew/bin/quillvane"],
    },
    {
      name: "Windows, pip's Scripts folders newest first across both roots, APPDATA's first at one version",
      platform: "win32",
      env: {
        USERPROFILE: "C:\\Users\\ana",
        APPDATA: "C:\\Users\\ana\\AppData\\Roaming",
        LOCALAPPDATA: "C:\\Users\\ana\\AppData\\Local",
        UV_TOOL_BIN_DIR: "D:\\uv",
      },
      configured: undefined,
      folders: {
        "C:\\Users\\ana\\AppData\\Roaming\\Python": ["Python39", "Python312", "Scripts", "python311"],
        "C:\\Users\\ana\\AppData\\Local\\Programs\\Python": ["Python310", "Python312", "Launcher", "Python313t"],
      },
      want: [
        "C:\\Users\\ana\\.local\\bin\\quillvane.exe",
        "C:\\Users\\ana\\Project\\research\\.venv\\Scripts\\quillvane.exe",
        "D:\\uv\\quillvane.exe",
        "C:\\Users\\ana\\AppData\\Local\\Programs\\Python\\Python313t\\Scripts\\quillvane.exe",
        "C:\\Users\\ana\\AppData\\Roaming\\Python\\Python312\\Scripts\\quillvane.exe",
        "C:\\Users\\ana\\AppData\\Local\\Programs\\Python\\Python312\\Scripts\\quillvane.exe",
        "C:\\Users\\ana\\AppData\\Roaming\\Python\\python311\\Scripts\\quillvane.exe",
        "C:\\Users\\ana\\AppData\\Local\\Programs\\Python\\Python310\\Scripts\\quillvane.exe",
        "C:\\Users\\ana\\AppData\\Roaming\\Python\\Python39\\Scripts\\quillvane.exe",
      ],
    },
    {
      name: "Windows, relative APPDATA and LOCALAPPDATA are not listed",
      platform: "win32",
      env: { APPDATA: "Roaming", LOCALAPPDATA: "\\Local" },
      configured: undefined,
      folders: { "Roaming\\Python": ["Python312"], "\\Local\\Programs\\Python": ["Python312"] },
      want: [],
    },
  ];
  for (const c of cases) {
    const listFolder = (folder: string) => c.folders?.[folder] ?? [];
    assert.deepStrictEqual(backendProbes({ ...c, listFolder }), c.want, c.name);
  }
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

test("after the probes, the Python installers' folders and then PATH; nothing found is undefined", () => {
  freshEditor();
  const windows = process.platform === "win32";
  const program = windows ? "quillvane.exe" : "quillvane";
  const onPath = tempDir("path");
  const pipx = tempDir("pipx");
  const restore = withEnv({
    PATH: onPath,
    PIPX_BIN_DIR: pipx,
    UV_TOOL_BIN_DIR: undefined,
    XDG_BIN_HOME: undefined,
    APPDATA: windows ? tempDir("roaming") : undefined,
  });
  try {
    assert.strictEqual(getQuillvaneBin(), systemWide, "nothing anywhere");

    const found = standInCopy(path.join(onPath, program));
    if (systemWide === undefined) assert.strictEqual(getQuillvaneBin(), found, "found on PATH, as its full path");

    const installed = touch(path.join(pipx, program));
    if (systemWide === undefined) assert.strictEqual(getQuillvaneBin(), installed, "pipx's folder before PATH");

    if (windows) {
      const roaming = process.env.APPDATA ?? "";
      const older = touch(path.join(roaming, "Python", "Python39", "Scripts", program));
      const newer = touch(
        path.join(process.env.LOCALAPPDATA ?? "", "Programs", "Python", "Python312", "Scripts", program),
      );
      fs.rmSync(installed);
      assert.strictEqual(getQuillvaneBin(), newer, "3.12 under LOCALAPPDATA before 3.9 under APPDATA");
      fs.rmSync(newer);
      assert.strictEqual(getQuillvaneBin(), older);
    }
  } finally {
    restore();
  }
});
