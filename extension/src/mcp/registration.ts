// Registers the backend tool as an MCP server with the AI clients found on
// this machine and in the open workspace, and records each entry it writes so
// that it can be taken back.
import * as fs from "fs";
import * as path from "path";
import * as vscode from "vscode";
import { ChangedWhileUpdating, ConfigFile, openConfigFile, replaceConfigFile } from "./clientConfigFile";
import { addEntry, followEntry } from "./core/entryFormats";
import { McpCandidate, mcpCandidates } from "./core/candidates";
import type { StdioEntry } from "./core/codexToml";
import { registrationRecordPath } from "./core/recordLocation";
import { Registration, RegistrationRecord } from "./registrationRecord";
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

// The record of what the passes wrote, or undefined where there is no place
// for one (no home folder; on Windows no LOCALAPPDATA).
export function openRegistrationRecord(log: (line: string) => void): RegistrationRecord | undefined {
  const file = registrationRecordPath({ platform: process.platform, env: process.env });
  return file === undefined ? undefined : new RegistrationRecord(file, log);
}

// All file work is synchronous, so a quiet pass is complete on return. A file
// is only ever written to add our entry, or to point an entry of ours at the
// program found today; one that cannot take it is named in a "Skipping" line
// and left as it was. The quiet pass (at start-up) leaves alone a file whose
// entry we wrote and the user has since removed; the loud pass (the user's
// request) writes it again.
//
// An entry names a program that must start, so nothing is written while none
// is found. The quiet pass runs at activation and starts no process; the loud
// pass first checks that the program answers, so that it never writes into
// every client a program that cannot start.
export async function autoConfigureAIEnvironments(output: vscode.OutputChannel, quiet = false): Promise<void> {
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
  const folders = vscode.workspace.workspaceFolders;
  const candidates = mcpCandidates({
    platform: process.platform,
    env: process.env,
    workspaceRoot: folders && folders.length > 0 ? folders[0].uri.fsPath : undefined,
    packages: windowsPackages(process.env.LOCALAPPDATA),
    globalStorage,
    program,
  });
  const log = (line: string) => output.appendLine(line);
  const record = new PassRecord(openRegistrationRecord(log), log);
  // Written and updated files alike: each now has an entry that starts.
  const configuredPaths: string[] = [];
  let wroteBareName = false;
  let skipped = 0;
  for (const candidate of candidates) {
    // A missing folder means the client is absent; we never create one.
    if (!fs.existsSync(candidate.folder)) continue;
    try {
      const outcome = register(candidate, record, quiet);
      if (outcome === "written") {
        output.appendLine(`[QuillVane] Auto-registered MCP server in: ${candidate.path}`);
        if (candidate.within !== undefined) wroteBareName = true;
      } else if (outcome === "updated") {
        output.appendLine(`[QuillVane] Updated MCP server in: ${candidate.path}`);
      } else {
        continue;
      }
      configuredPaths.push(candidate.path);
    } catch (error) {
      output.appendLine(`[QuillVane] Skipping ${candidate.path}: ${(error as Error).message}`);
      skipped++;
    }
  }
  if (quiet) return;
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

type Outcome = "written" | "updated" | "present" | "left";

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
    return "left";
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
  writeRecorded(file, edit.text, registration, earlier, record);
  return "written";
}

// Our entries follow the program: an entry in the user's own file that the
// record proves ours and unchanged, naming another program (the bare name
// written before we named it by path included), is pointed at today's. One
// the user changed is theirs and stays. A workspace's entries keep the bare
// name and never follow.
function follow(candidate: McpCandidate, file: ConfigFile, record: PassRecord): Outcome {
  if (candidate.within !== undefined || file.text === undefined) return "present";
  const earlier = record.find(file.target, candidate.serversKey);
  if (!earlier || earlier.removedByUser || !isStdioEntry(earlier.value)) return "present";
  const command = candidate.entry.command;
  if (earlier.value.command === command) return "present";
  const update = followEntry(candidate.format, file.text, candidate.serversKey, serverName, earlier.value, command);
  if (update.kind === "changed") return "present";
  if (update.kind === "unusable") throw new Error(update.reason);
  writeRecorded(file, update.text, { ...earlier, value: { ...earlier.value, command } }, earlier, record);
  return "updated";
}

function writeRecorded(
  file: ConfigFile,
  text: string,
  registration: Registration,
  earlier: Registration | undefined,
  record: PassRecord,
): void {
  record.put(registration);
  try {
    replaceConfigFile(file, text);
  } catch (error) {
    if (earlier) record.put(earlier);
    else record.drop(registration);
    throw error;
  }
}

function isStdioEntry(value: unknown): value is StdioEntry {
  if (typeof value !== "object" || value === null) return false;
  const { command, args } = value as Record<string, unknown>;
  return typeof command === "string" && Array.isArray(args) && args.every((arg) => typeof arg === "string");
}

// The record for one pass. A record that cannot be kept is named once and the
// pass goes on without it, as where there is no place for one: registering
// matters more than being able to take it back.
class PassRecord {
  constructor(
    private record: RegistrationRecord | undefined,
    private readonly log: (line: string) => void,
  ) {}

  find(file: string, serversKey: string): Registration | undefined {
    return this.use((r) => r.find(file, serversKey, serverName));
  }

  put(registration: Registration): void {
    this.use((r) => r.put(registration));
  }

  drop(registration: Registration): void {
    this.use((r) => r.drop(registration));
  }

  private use<T>(action: (record: RegistrationRecord) => T): T | undefined {
    if (!this.record) return undefined;
    try {
      return action(this.record);
    } catch (error) {
      this.log(`[QuillVane] Skipping ${this.record.file}: ${(error as Error).message}`);
      this.record = undefined;
      return undefined;
    }
  }
}
