import * as assert from "assert";
import { test } from "node:test";
import { installerChoice } from "../src/backend/core/installerChoice";

// The programs a machine has, by what the search is given: a bare name found
// along PATH, or a full path that exists.
interface Case {
  name: string;
  platform: NodeJS.Platform;
  python?: unknown;
  programs: Record<string, string>;
  want: string[] | undefined;
}

const pip = ["-m", "pip", "install", "quillvane-ai"];
const pipUser = ["-m", "pip", "install", "--user", "quillvane-ai"];
const store = "C:\\Users\\ana\\AppData\\Local\\Microsoft\\WindowsApps\\python.exe";

const cases: Case[] = [
  {
    name: "Linux: uv first",
    platform: "linux",
    programs: { uv: "/home/ana/.cargo/bin/uv", pipx: "/usr/bin/pipx", python3: "/usr/bin/python3" },
    want: ["/home/ana/.cargo/bin/uv", "tool", "install", "quillvane-ai"],
  },
  {
    name: "Linux: pipx without uv",
    platform: "linux",
    programs: { pipx: "/usr/bin/pipx" },
    want: ["/usr/bin/pipx", "install", "quillvane-ai"],
  },
  {
    name: "Linux: the user's Python, a virtual environment's, without --user",
    platform: "linux",
    python: "/home/ana/venv/bin/python",
    programs: { "/home/ana/venv/bin/python": "/home/ana/venv/bin/python" },
    want: ["/home/ana/venv/bin/python", ...pip],
  },
  {
    name: "Linux: the user's Python by bare name, found along PATH",
    platform: "linux",
    python: "python3",
    programs: { python3: "/usr/bin/python3" },
    want: ["/usr/bin/python3", ...pip],
  },
  {
    name: "Linux: no setting, the system's Python is not used (externally managed)",
    platform: "linux",
    programs: { python3: "/usr/bin/python3", python: "/usr/bin/python", py: "/usr/bin/py" },
    want: undefined,
  },
  {
    name: "Linux: a relative Python would depend on the working folder",
    platform: "linux",
    python: "venv/bin/python",
    programs: { "venv/bin/python": "venv/bin/python" },
    want: undefined,
  },
  {
    name: "Linux: a setting that is not a text",
    platform: "linux",
    python: ["/usr/bin/python3"],
    programs: { "/usr/bin/python3": "/usr/bin/python3" },
    want: undefined,
  },
  {
    name: "Linux: the user's Python that does not exist",
    platform: "linux",
    python: "/opt/gone/python",
    programs: {},
    want: undefined,
  },
  {
    name: "macOS: pipx from Homebrew",
    platform: "darwin",
    programs: { pipx: "/opt/homebrew/bin/pipx", python3: "/usr/bin/python3" },
    want: ["/opt/homebrew/bin/pipx", "install", "quillvane-ai"],
  },
  {
    name: "macOS: no installer, no setting",
    platform: "darwin",
    programs: { python3: "/opt/homebrew/bin/python3" },
    want: undefined,
  },
  {
    name: "Windows: uv.exe",
    platform: "win32",
    programs: { uv: "C:\\Users\\ana\\.local\\bin\\uv.exe", py: "C:\\Windows\\py.exe" },
    want: ["C:\\Users\\ana\\.local\\bin\\uv.exe", "tool", "install", "quillvane-ai"],
  },
  {
    name: "Windows: a batch file is passed over",
    platform: "win32",
    programs: { uv: "C:\\tools\\uv.cmd", pipx: "C:\\tools\\pipx.BAT", py: "C:\\Windows\\py.exe" },
    want: ["C:\\Windows\\py.exe", ...pipUser],
  },
  {
    name: "Windows: the user's Python before py",
    platform: "win32",
    python: "D:\\envs\\q\\Scripts\\python.exe",
    programs: { "D:\\envs\\q\\Scripts\\python.exe": "D:\\envs\\q\\Scripts\\python.exe", py: "C:\\Windows\\py.exe" },
    want: ["D:\\envs\\q\\Scripts\\python.exe", ...pip],
  },
  {
    name: "Windows: a Python path without its drive is not used",
    platform: "win32",
    python: "\\envs\\python.exe",
    programs: { "\\envs\\python.exe": "\\envs\\python.exe" },
    want: undefined,
  },
  {
    name: "Windows: py before python",
    platform: "win32",
    programs: { py: "C:\\Windows\\py.exe", python: "C:\\Python312\\python.exe" },
    want: ["C:\\Windows\\py.exe", ...pipUser],
  },
  {
    name: "Windows: python without py",
    platform: "win32",
    programs: { python: "C:\\Python312\\python.exe" },
    want: ["C:\\Python312\\python.exe", ...pipUser],
  },
  {
    name: "Windows: the store's alias opens the store",
    platform: "win32",
    programs: { python: store },
    want: undefined,
  },
  {
    name: "Windows: the store's alias in any case",
    platform: "win32",
    programs: { python: store.toUpperCase() },
    want: undefined,
  },
];

test("the installer: uv, pipx, the user's Python, then on Windows only py or python", () => {
  for (const c of cases) {
    const found = installerChoice({
      platform: c.platform,
      python: c.python,
      findProgram: (program) => c.programs[program],
    });
    assert.deepStrictEqual(found && [found.program, ...found.args], c.want, c.name);
  }
});
