// Reads, for the Control Center, what each present client's file says of our
// MCP server, with the reading and the reasons of the registration pass, and
// writes nothing. Files are read one at a time, the event loop given back
// between them. A file whose size, modification time, identity and
// permissions are as they were at the last read, judged against the same
// record entry, is not read again.
import * as fs from "fs";
import { isReadOnly, openConfigFile } from "./clientConfigFile";
import type { McpCandidate } from "./core/candidates";
import { holdsOurServer } from "./core/editorListFile";
import type { Registration } from "./core/recordContents";
import { FileRead, findRecorded, recordedEntries, registrationState } from "./core/registrationState";

export interface RegistrationRow {
  name: string;
  path: string;
  state: string;
}

export interface RegistrationStates {
  rows: RegistrationRow[];
  // The workspace's .vscode/mcp.json lists our server, so the editor's own
  // list takes it from there.
  inWorkspaceFile: boolean;
}

interface Seen {
  signature: string;
  inputs: string;
  state: string;
  holdsServer: boolean;
}

export class RegistrationReader {
  private readonly seen = new Map<string, Seen>();

  async read(candidates: readonly McpCandidate[], recordFile: string | undefined): Promise<RegistrationStates> {
    const record = recordFile === undefined ? undefined : readFile(recordFile);
    const entries = record && "text" in record ? recordedEntries(record.text) : [];
    const rows: RegistrationRow[] = [];
    let inWorkspaceFile = false;
    for (const candidate of candidates) {
      await new Promise((resolve) => setImmediate(resolve));
      // A missing folder means the client is absent, as for the pass.
      if (!fs.existsSync(candidate.folder)) continue;
      const seen = this.judge(candidate, entries);
      rows.push({ name: candidate.name, path: candidate.path, state: seen.state });
      if (candidate.within !== undefined && candidate.serversKey === "servers") inWorkspaceFile = seen.holdsServer;
    }
    return { rows, inWorkspaceFile };
  }

  private judge(candidate: McpCandidate, entries: readonly Registration[]): Seen {
    const recorded = findRecorded(entries, realPath(candidate.path), candidate.serversKey, process.platform);
    const inputs = JSON.stringify([candidate.format, candidate.serversKey, candidate.entry, recorded ?? null]);
    const signature = signatureOf(candidate.path);
    const known = this.seen.get(candidate.path);
    if (signature && known?.signature === signature && known.inputs === inputs) return known;
    const read = readFile(candidate.path, candidate.within);
    const seen: Seen = {
      signature,
      inputs,
      state: registrationState(candidate, read, recorded),
      holdsServer: "text" in read && holdsOurServer(read.text),
    };
    this.seen.set(candidate.path, seen);
    return seen;
  }
}

function readFile(file: string, within?: string): FileRead {
  try {
    const read = openConfigFile(file, within);
    return { text: read.text, readOnly: isReadOnly(read) };
  } catch (error) {
    return { reason: (error as Error).message };
  }
}

// The file's real path, or the path itself while there is none.
function realPath(file: string): string {
  try {
    return fs.realpathSync(file);
  } catch {
    return file;
  }
}

// What tells a changed file, links followed; empty when there is no file to
// tell apart.
function signatureOf(file: string): string {
  try {
    const stat = fs.statSync(file, { bigint: true });
    return stat.isFile() ? [stat.size, stat.mtimeNs, stat.ino, stat.mode].join(":") : "";
  } catch {
    return "";
  }
}
