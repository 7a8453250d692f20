// Registers the backend tool as an MCP server with the AI clients found on
// this machine and in the open workspace, and records each entry it writes so
// that it can be taken back.
import * as fs from "fs";
import * as path from "path";
import { isDeepStrictEqual } from "util";
import * as vscode from "vscode";
import {
  ChangedWhileUpdating,
  ConfigFile,
  FileStamp,
  fileStamp,
  openConfigFile,
  replaceConfigFile,
} from "./clientConfigFile";
import { addEntry, followEntry } from "./core/entryFormats";
import { McpCandidate, mcpCandidates } from "./core/candidates";
import type { StdioEntry } from "./core/codexToml";
import { registrationLockPath, registrationRecordPath } from "./core/recordLocation";
import type { RegistrationLock } from "./registrationLock";
import { userWaitSeconds, waitForRegistrationLock } from "./registrationLockWait";
import { Registration, RegistrationRecord, SeenFile } from "./registrationRecord";
import { checkBackend } from "../backend/backendCheck";
import { getQuillvaneBin } from "../backend/backendLocation";
import { reportBackendMissing } from "../backend/backendMissing";
import { batchFileRefusal, isBatchFile } from "../backend/core/batchFile";
import { resolveProgram } from "../backend/runTool";

const serverName = "quillvane";

// The editor's global storage folder of this extension, given at activation:
// other extensions' storage (Cline's) lies beside it.
let globalStorage: string | undefined;

export function useGlobalStorage(folder: string): void {
  globalStorage = folder;
}

// Fired when a pass or a removal has ended, whatever its outcome: the clients'
// files may say something else now.
const workEnded = new vscode.EventEmitter<void>();
export const onDidEndRegistrationWork = workEnded.event;

export function endRegistrationWork(): void {
  workEnded.fire();
}

// The record of what the passes wrote, or undefined where there is no place
// for one (no home folder; on Windows no LOCALAPPDATA).
export function openRegistrationRecord(log: (line: string) => void): RegistrationRecord | undefined {
  const file = registrationRecordPath({ platform: process.platform, env: process.env });
  return file === undefined ? undefined : new RegistrationRecord(file, log);
}

// A file is only ever written to add our entry, or to point an entry of ours
// at the program found today; one that cannot take it is named in a
// "Skipping" line and left as it was. The quiet pass (at start-up) leaves
// alone a file whose entry we wrote and the user has since removed; the loud
// pass (the user's request) writes it again.
//
// An entry names a program that must start, so nothing is written while none
// is found. The quiet pass starts no process; the loud pass first checks that
// the program answers, so that it never writes into every client a program
// that cannot start.
//
// Every entry is recorded so that it can be taken back, and under the
// registration lock, so that no other window's pass or removal changes the
// record or the files between our reads and our writes. Clients' files run to
// tens of megabytes: the pass gives the event loop back between files, and a
// quiet pass does not read a file unchanged since it last found our entry
// there. The pass is complete when the promise resolves.
export async function autoConfigureAIEnvironments(output: vscode.OutputChannel, quiet = false): Promise<void> {
  try {
    await configure(output, quiet);
  } finally {
    endRegistrationWork();
  }
}

async function configure(output: vscode.OutputChannel, quiet: boolean): Promise<void> {
  const program = getQuillvaneBin();
  if (program === undefined) {
    if (quiet) output.appendLine("[QuillVane] Not registering the MCP server: the quillvane tool was not found.");
    else void reportBackendMissing();
    return;
  }
  if (quiet && isBatchFile(program)) {
    output.appendLine(`[QuillVane] Not registering the MCP server: ${batchFileRefusal(program)}`);
    return;
  }
  if (!quiet) {
    // checkBackend refuses a batch file with the same words.
    const check = await checkBackend(program);
    if (!check.ok) {
      void vscode.window.showErrorMessage(`QuillVane did not register its MCP server: ${program} mcp ${check.reason}`);
      return;
    }
  }
  const refuse = (reason: string) => {
    output.appendLine(`[QuillVane] Not registering the MCP server: ${reason}`);
    if (!quiet) void vscode.window.showErrorMessage(`QuillVane did not register its MCP server: ${reason}`);
  };
  const log = (line: string) => output.appendLine(line);
  const record = openRegistrationRecord(log);
  // An entry nobody could take back is not written.
  if (!record) return refuse(`there is no folder for the record of the entries it writes (${recordPlace()}).`);
  let lock;
  try {
    lock = await waitForRegistrationLock(registrationLockPath(record.file), quiet);
  } catch (error) {
    return refuse(`${(error as Error).message}.`);
  }
  if (!lock) {
    if (quiet)
      output.appendLine("[QuillVane] Not registering the MCP server now: another editor window is registering it.");
    else refuse(`another editor window was still registering it after ${userWaitSeconds} seconds.`);
    return;
  }
  let summary: PassSummary;
  try {
    summary = await registerAll(program, new PassRecord(record), lock, output, quiet);
  } catch (error) {
    // Only the record stops a pass: the files it had not reached are left.
    const reason = `could not keep its record in ${record.file}: ${(error as Error).message}`;
    output.appendLine(`[QuillVane] Stopped registering the MCP server: ${reason}`);
    if (!quiet) void vscode.window.showErrorMessage(`QuillVane stopped registering its MCP server: ${reason}`);
    return;
  } finally {
    lock.release();
  }
  if (!quiet) report(summary, output);
}

interface PassSummary {
  // Written and updated files alike: each now has an entry that starts.
  configuredPaths: string[];
  wroteBareName: boolean;
  skipped: number;
}

async function registerAll(
  program: string,
  record: PassRecord,
  lock: RegistrationLock,
  output: vscode.OutputChannel,
  quiet: boolean,
): Promise<PassSummary> {
  const candidates = clientFiles(program);
  const summary: PassSummary = { configuredPaths: [], wroteBareName: false, skipped: 0 };
  const seen = new SeenFiles(record.seenFiles());
  for (const candidate of candidates) {
    await nextTurn();
    if (!lock.held()) throw new Error("another process took over its lock");
    const command = candidate.entry.command;
    // A missing folder means the client is absent; we never create one.
    if (!fs.existsSync(candidate.folder)) {
      seen.remember(candidate.path, undefined);
      continue;
    }
    if (quiet && seen.unchanged(candidate.path, command)) continue;
    let outcome: Outcome;
    try {
      outcome = register(candidate, record, quiet);
    } catch (error) {
      if (error instanceof RecordFailure) throw error.cause;
      output.appendLine(`[QuillVane] Skipping ${candidate.path}: ${(error as Error).message}`);
      seen.remember(candidate.path, undefined);
      summary.skipped++;
      continue;
    }
    seen.remember(candidate.path, outcome.stamp && { ...outcome.stamp, command });
    if (outcome.kind === "written") {
      output.appendLine(`[QuillVane] Auto-registered MCP server in: ${candidate.path}`);
      if (candidate.within !== undefined) summary.wroteBareName = true;
    } else if (outcome.kind === "updated") {
      output.appendLine(`[QuillVane] Updated MCP server in: ${candidate.path}`);
    } else {
      continue;
    }
    summary.configuredPaths.push(candidate.path);
  }
  if (seen.changed) record.setSeenFiles(seen.files);
  return summary;
}

function report({ configuredPaths, wroteBareName, skipped }: PassSummary, output: vscode.OutputChannel): void {
  if (configuredPaths.length > 0) {
    offerOutput(
      output,
      vscode.window.showInformationMessage(
        `🎉 QuillVane successfully configured for Claude Desktop & Cursor (${configuredPaths.length} locations)!`,
        "View Output",
      ),
    );
    // A workspace's entry names the tool by its bare name, so a client finds
    // it only on PATH; pip on Windows often puts it in a Scripts folder that
    // is not, and we may have found it in a folder that is not.
    if (wroteBareName && resolveProgram("quillvane") === undefined) {
      offerOutput(
        output,
        vscode.window.showWarningMessage(
          "QuillVane registered quillvane by name, but it is not on PATH: AI clients will not start it until its folder is on PATH.",
          "View Output",
        ),
      );
    }
  }
  // A pass that skipped files must not read as a success.
  if (skipped > 0) {
    offerOutput(
      output,
      vscode.window.showWarningMessage(
        `QuillVane could not configure ${skipped} location(s). See the output for details.`,
        "View Output",
      ),
    );
  }
  if (configuredPaths.length === 0 && skipped === 0) {
    void vscode.window.showInformationMessage("QuillVane MCP is already configured in all active AI environments.");
  }
}

function recordPlace(): string {
  return process.platform === "win32" ? "LOCALAPPDATA is not set" : "there is no home folder";
}

// Gives the event loop back, so that no stretch of the pass holds the
// extension host longer than one file's work.
function nextTurn(): Promise<void> {
  return new Promise((resolve) => setImmediate(resolve));
}

// The AI clients' files of this machine and the open workspace, each with
// our entry naming `program`.
export function clientFiles(program: string): McpCandidate[] {
  const folders = vscode.workspace.workspaceFolders;
  return mcpCandidates({
    platform: process.platform,
    env: process.env,
    workspaceRoot: folders && folders.length > 0 ? folders[0].uri.fsPath : undefined,
    packages: windowsPackages(process.env.LOCALAPPDATA),
    globalStorage,
    program,
  });
}

// The names in %LOCALAPPDATA%\Packages on Windows; none elsewhere. A folder
// that cannot be listed holds no client we could reach, like a missing one.
function windowsPackages(localAppData: string | undefined): string[] {
  if (process.platform !== "win32" || !localAppData) return [];
  try {
    return fs.readdirSync(path.join(localAppData, "Packages"));
  } catch {
    return [];
  }
}

// Reveals the channel when the message's "View Output" button is picked.
export function offerOutput(output: vscode.OutputChannel, shown: Thenable<string | undefined>): void {
  void shown.then((choice) => {
    if (choice === "View Output") output.show();
  });
}

// `stamp`: the file as it was when our entry was found there or written.
interface Outcome {
  kind: "written" | "updated" | "present" | "left";
  stamp?: FileStamp;
}

// A client that rewrites its own file while we write it gets one more try.
function register(candidate: McpCandidate, record: PassRecord, quiet: boolean): Outcome {
  try {
    return registerOnce(candidate, record, quiet);
  } catch (error) {
    if (!(error instanceof ChangedWhileUpdating)) throw error;
  }
  return registerOnce(candidate, record, quiet);
}

// The entry is recorded before it is written, so no entry of ours exists
// without its record; a write that fails takes the record back.
function registerOnce(candidate: McpCandidate, record: PassRecord, quiet: boolean): Outcome {
  const file = openConfigFile(candidate.path, candidate.within);
  const edit = addEntry(candidate.format, file.text, candidate.serversKey, serverName, candidate.entry);
  if (edit.kind === "present") return follow(candidate, file, record);
  if (edit.kind === "unusable") throw new Error(edit.reason);
  const earlier = record.find(file.target, candidate.serversKey);
  if (quiet && earlier) {
    if (!earlier.removedByUser) record.put({ ...earlier, removedByUser: true });
    return { kind: "left" };
  }
  const registration: Registration = {
    file: file.target,
    ...(candidate.within === undefined ? {} : { within: candidate.within }),
    format: candidate.format,
    serversKey: candidate.serversKey,
    name: serverName,
    value: candidate.entry,
    createdFile: file.text === undefined,
    createdServers: edit.createdServers,
  };
  return { kind: "written", stamp: writeRecorded(file, edit.text, registration, earlier, record) };
}

// Our entries follow the program: an entry in the user's own file that the
// record proves ours and unchanged, naming another program (the bare name
// written before we named it by path included), is pointed at today's. One
// the user changed is theirs and stays. A workspace's entries keep the bare
// name and never follow.
function follow(candidate: McpCandidate, file: ConfigFile, record: PassRecord): Outcome {
  const present: Outcome = { kind: "present", stamp: file.stamp };
  if (candidate.within !== undefined || file.text === undefined) return present;
  const earlier = record.find(file.target, candidate.serversKey);
  if (!earlier || earlier.removedByUser || !isStdioEntry(earlier.value)) return present;
  const command = candidate.entry.command;
  if (earlier.value.command === command) return present;
  const update = followEntry(candidate.format, file.text, candidate.serversKey, serverName, earlier.value, command);
  if (update.kind === "changed") return present;
  if (update.kind === "unusable") throw new Error(update.reason);
  const registration = { ...earlier, value: { ...earlier.value, command } };
  return { kind: "updated", stamp: writeRecorded(file, update.text, registration, earlier, record) };
}

// Answers the written file's stamp.
function writeRecorded(
  file: ConfigFile,
  text: string,
  registration: Registration,
  earlier: Registration | undefined,
  record: PassRecord,
): FileStamp | undefined {
  record.put(registration);
  try {
    replaceConfigFile(file, text);
  } catch (error) {
    if (earlier) record.put(earlier);
    else record.drop(registration);
    throw error;
  }
  return fileStamp(file.target);
}

function isStdioEntry(value: unknown): value is StdioEntry {
  if (typeof value !== "object" || value === null) return false;
  const { command, args } = value as Record<string, unknown>;
  return typeof command === "string" && Array.isArray(args) && args.every((arg) => typeof arg === "string");
}

// The record for one pass. A record that cannot be read or written stops the
// pass: an entry it cannot record could never be taken back.
class PassRecord {
  constructor(private readonly record: RegistrationRecord) {}

  find(file: string, serversKey: string): Registration | undefined {
    return this.use((r) => r.find(file, serversKey, serverName));
  }

  put(registration: Registration): void {
    this.use((r) => r.put(registration));
  }

  drop(registration: Registration): void {
    this.use((r) => r.drop(registration));
  }

  seenFiles(): Record<string, SeenFile> {
    return this.use((r) => r.seenFiles());
  }

  setSeenFiles(seen: Record<string, SeenFile>): void {
    this.use((r) => r.setSeenFiles(seen));
  }

  private use<T>(action: (record: RegistrationRecord) => T): T {
    try {
      return action(this.record);
    } catch (error) {
      throw new RecordFailure(error as Error);
    }
  }
}

class RecordFailure extends Error {
  constructor(readonly cause: Error) {
    super(cause.message);
  }
}

// The client files as they were when a pass last found or wrote our entry in
// them. A file no longer there is forgotten; so is any other, the moment it is
// not as remembered.
class SeenFiles {
  changed = false;
  private readonly seen = new Map<string, SeenFile>();

  constructor(earlier: Record<string, SeenFile>) {
    for (const [file, seen] of Object.entries(earlier)) {
      if (fs.existsSync(file)) this.seen.set(file, seen);
      else this.changed = true;
    }
  }

  get files(): Record<string, SeenFile> {
    return Object.fromEntries(this.seen);
  }

  // The file stands as it did when it held our entry naming `command`.
  unchanged(file: string, command: string): boolean {
    const before = this.seen.get(file);
    if (before?.command !== command) return false;
    let now: FileStamp | undefined;
    try {
      now = fileStamp(file);
    } catch {
      now = undefined; // the read that follows names the reason
    }
    return now !== undefined && now.size === before.size && now.mtime === before.mtime && now.id === before.id;
  }

  remember(file: string, seen: SeenFile | undefined): void {
    const before = this.seen.get(file);
    if (isDeepStrictEqual(before, seen)) return;
    if (seen === undefined) this.seen.delete(file);
    else this.seen.set(file, seen);
    this.changed = true;
  }
}
