// Makes `require("vscode")` load our fake editor API, for the compiled sources
// and for the bundle alike, and gathers the helpers the tests share. Import it
// before anything that imports "vscode".
import { execFileSync } from "child_process";
import * as fs from "fs";
import * as os from "os";
import * as path from "path";
import * as assert from "assert";
import * as fake from "./fakeVscode";
import { registrationRecordPath } from "../../src/mcp/core/recordLocation";

// Node's resolver hook is not in its public typings.
const Module = require("module") as { _resolveFilename: (request: string, ...rest: unknown[]) => string };
const resolveFilename = Module._resolveFilename;
Module._resolveFilename = function (request: string, ...rest: unknown[]): string {
  if (request === "vscode") return require.resolve("./fakeVscode");
  return resolveFilename.call(this, request, ...rest);
};

export { fake };

export const extensionRoot = path.resolve(__dirname, "../../..");
export const standInScript = path.join(extensionRoot, "test/fixtures/bin/quillvane");
// The program that runs the stand-in. Windows starts no script without a
// shell, so there it is a real quillvane.exe (fixtures/windows/quillvane.cpp,
// built by scripts/test-windows-node.sh) that runs the script with this Node.
export const standIn = process.platform === "win32" ? windowsStandIn() : standInScript;

function windowsStandIn(): string {
  const exe = process.env.QUILLVANE_STANDIN_EXE;
  if (!exe) throw new Error("QUILLVANE_STANDIN_EXE must name the stand-in's quillvane.exe");
  process.env.QUILLVANE_STANDIN_NODE = process.execPath;
  process.env.QUILLVANE_STANDIN_SCRIPT = standInScript;
  return exe;
}

// Each test file is a process of its own; its folders go when it ends.
const madeFolders: string[] = [];
process.on("exit", () => {
  for (const folder of madeFolders) {
    try {
      fs.rmSync(folder, { recursive: true, force: true });
    } catch {
      // A file a test left immutable, or one a child still holds open on
      // Windows: that folder stays behind.
    }
  }
});

export function tempDir(prefix: string): string {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), `quillvane-${prefix}-`));
  madeFolders.push(folder);
  return folder;
}

// A clean editor and an empty home folder; returns the home folder. The
// machine's own client and record locations play no part: on Windows the
// record lives under LOCALAPPDATA, elsewhere under the home folder.
export function freshEditor(): string {
  fake.reset();
  const home = tempDir("home");
  process.env.HOME = home;
  for (const name of ["XDG_STATE_HOME", "CLAUDE_CONFIG_DIR", "CODEX_HOME"]) delete process.env[name];
  if (process.platform === "win32") process.env.LOCALAPPDATA = tempDir("local");
  return home;
}

// Where the backend is looked for last: the system-wide install when this
// machine has one (never probed on Windows), else the bare name for the search
// path.
export const systemWide =
  process.platform !== "win32" && fs.existsSync("/usr/local/bin/quillvane") ? "/usr/local/bin/quillvane" : "quillvane";

// A copy of the stand-in program at `file`, for tests that need it in a
// particular folder or under a particular name.
export function standInCopy(file: string): string {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.copyFileSync(standIn, file);
  return file;
}

// Writes at `file` a program that creates `marker` when it runs: a batch
// file on Windows, a shell script elsewhere. Returns `file`.
export function markerProgram(file: string, marker: string): string {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const text = process.platform === "win32" ? `@echo ran> "${marker}"\r\n` : `#!/bin/sh\ntouch '${marker}'\n`;
  fs.writeFileSync(file, text, { mode: 0o755 });
  return file;
}

// Sets environment variables (undefined unsets one); returns the undo.
export function withEnv(changes: Record<string, string | undefined>): () => void {
  const saved = Object.fromEntries(Object.keys(changes).map((k) => [k, process.env[k]]));
  const apply = (values: Record<string, string | undefined>) => {
    for (const [k, v] of Object.entries(values)) {
      if (v === undefined) delete process.env[k];
      else process.env[k] = v;
    }
  };
  apply(changes);
  return () => apply(saved);
}

// What every command says when the backend program is a batch file.
export const batchFileRefusal = (file: string) =>
  `QuillVane cannot run the batch file ${file}. Point quillvane.binaryPath at quillvane.exe.`;

export interface StandInCall {
  argv: string[];
  cwd: string;
}

// Points the user setting quillvane.binaryPath at the stand-in backend with
// `scenario`, and returns a reader of the calls it has logged.
export function useStandIn(scenario = "default"): () => StandInCall[] {
  const log = path.join(tempDir("log"), "calls.jsonl");
  fake.settings.user["quillvane.binaryPath"] = standIn;
  process.env.QUILLVANE_STANDIN_SCENARIO = scenario;
  process.env.QUILLVANE_STANDIN_LOG = log;
  return () =>
    fs.existsSync(log)
      ? fs
          .readFileSync(log, "utf8")
          .split("\n")
          .filter(Boolean)
          .map((line) => JSON.parse(line) as StandInCall)
      : [];
}

export function openWorkspace(root: string): void {
  fake.workspace.workspaceFolders = [{ uri: fake.Uri.file(root), name: path.basename(root), index: 0 }];
}

export function openEditor(file: string): void {
  fake.window.activeTextEditor = { document: { uri: fake.Uri.file(file) } };
}

export function channel(name = "QuillVane"): fake.FakeChannel {
  return fake.window.createOutputChannel(name);
}

// Waits until `condition` holds, for effects that arrive after a child
// process has ended.
export async function waitFor(what: string, condition: () => boolean, timeoutMs = 15000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

export function messages(): string[] {
  return fake.recorded.notifications.map((n) => n.message);
}

// Options for a test of Windows behaviour, run by scripts/test-windows-node.sh.
export const windowsOnly: { skip?: string } =
  process.platform === "win32"
    ? {}
    : { skip: "Windows only: scripts/test-windows-node.sh runs it on Node for Windows" };

// Sets or clears the immutable flag, which stops even root from writing;
// false where the file system or the system has no such flag.
export function chattr(flag: "+i" | "-i", target: string): boolean {
  try {
    execFileSync("chattr", [flag, target], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}

export interface ExtensionContext {
  subscriptions: { dispose(): unknown }[];
  extensionUri: fake.Uri;
  globalStorageUri: fake.Uri;
  globalState: fake.Memento;
  extension: { packageJSON: { version: string } };
}

// The context the editor gives at activation; `globalState` outlives windows.
export function extensionContext(globalState = new fake.Memento()): ExtensionContext {
  return {
    subscriptions: [],
    extensionUri: fake.Uri.file(extensionRoot),
    globalStorageUri: fake.Uri.file(path.join(tempDir("storage"), "wrenfold.quillvane-ai")),
    globalState,
    extension: { packageJSON: { version: "1.4.0" } },
  };
}

// Makes PATH a new folder that holds only Node (the stand-in's interpreter)
// and the given programs, named as on this system, and unsets the folders
// that Python's installers are told to use: the backend is nowhere to be
// found. Returns the folder.
export function searchPathOnly(programs: Record<string, string> = {}): string {
  const bin = tempDir("bin");
  if (process.platform !== "win32") fs.symlinkSync(process.execPath, path.join(bin, "node"));
  for (const [name, text] of Object.entries(programs)) fs.writeFileSync(path.join(bin, name), text, { mode: 0o755 });
  process.env.PATH = bin;
  for (const name of ["UV_TOOL_BIN_DIR", "XDG_BIN_HOME", "PIPX_BIN_DIR"]) delete process.env[name];
  return bin;
}

// The entry module as the editor sees it, taking the test's context.
export interface Extension {
  activate(context: ExtensionContext): void;
  deactivate(): void;
}

// Activation leaves the start-up pass and the notice to the next turn of the
// event loop; this waits for that turn.
export function afterActivation(): Promise<void> {
  return new Promise((resolve) => setImmediate(resolve));
}

// What a pass leaves in an empty home folder: our own state folder (on
// Windows it is under LOCALAPPDATA), with neither a record nor a lock in it.
export function ownStateOnly(): string[] {
  const record = registrationRecordPath({ platform: process.platform, env: process.env });
  if (record && fs.existsSync(path.dirname(record))) assert.deepStrictEqual(fs.readdirSync(path.dirname(record)), []);
  return process.platform === "win32" ? [] : [".local"];
}
