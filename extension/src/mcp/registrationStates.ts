// Reads, for the Control Center, what each present client's file says of our
// MCP server. Files are read one at a time with non-blocking calls, with the
// checks and reasons of the registration pass, and nothing is written. A file
// whose size, modification time, inode and permissions are as they were at the
// last read, judged against the same record entry, is not read again.
import * as fs from "fs";
import * as path from "path";
import { maxConfigBytes } from "./clientConfigFile";
import type { McpCandidate } from "./core/candidates";
import { holdsOurServer } from "./core/editorListFile";
import { FileRead, findRecorded, RecordedEntry, recordedEntries, registrationState } from "./core/registrationState";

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
    const record = recordFile === undefined ? undefined : await readClientFile(recordFile);
    const entries = record && "text" in record ? recordedEntries(record.text) : [];
    const rows: RegistrationRow[] = [];
    let inWorkspaceFile = false;
    for (const candidate of candidates) {
      // A missing folder means the client is absent, as for the pass.
      if (!(await exists(candidate.folder))) continue;
      const seen = await this.judge(candidate, entries);
      rows.push({ name: candidate.name, path: candidate.path, state: seen.state });
      if (candidate.within !== undefined && candidate.serversKey === "servers") inWorkspaceFile = seen.holdsServer;
    }
    return { rows, inWorkspaceFile };
  }

  private async judge(candidate: McpCandidate, entries: readonly RecordedEntry[]): Promise<Seen> {
    let signature = "";
    let inputs = inputsOf(candidate, undefined);
    let recorded: RecordedEntry | undefined;
    let read: FileRead;
    try {
      const found = await locate(candidate.path, candidate.within);
      signature = found.signature;
      recorded = findRecorded(entries, found.target, candidate.serversKey, process.platform);
      inputs = inputsOf(candidate, recorded);
      const known = this.seen.get(candidate.path);
      if (found.signature && known?.signature === found.signature && known.inputs === inputs) return known;
      read = found.signature ? await readRegularFile(found.target) : { text: undefined, readOnly: false };
    } catch (error) {
      read = { reason: (error as Error).message };
    }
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

function inputsOf(candidate: McpCandidate, recorded: RecordedEntry | undefined): string {
  return JSON.stringify([candidate.format, candidate.serversKey, candidate.entry, recorded ?? null]);
}

async function readClientFile(file: string): Promise<FileRead> {
  try {
    const found = await locate(file);
    return found.signature ? await readRegularFile(found.target) : { text: undefined, readOnly: false };
  } catch (error) {
    return { reason: (error as Error).message };
  }
}

// The checks of the pass's own reading, up to the read: the real path, inside
// `within` when given; a dangling link fails; only a regular file. The
// signature tells a changed file, and is empty when there is no file yet.
async function locate(file: string, within?: string): Promise<{ target: string; signature: string }> {
  const { target, exists } = await realTarget(file);
  if (within !== undefined) {
    const relative = path.relative(await fs.promises.realpath(within), target);
    if (relative.startsWith("..") || path.isAbsolute(relative)) throw new Error("links outside the workspace");
  }
  if (!exists) return { target, signature: "" };
  const stat = await fs.promises.stat(target);
  if (!stat.isFile()) throw new Error("not a regular file");
  return { target, signature: [stat.size, stat.mtimeMs, stat.ino, stat.mode].join(":") };
}

async function realTarget(file: string): Promise<{ target: string; exists: boolean }> {
  try {
    return { target: await fs.promises.realpath(file), exists: true };
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== "ENOENT" || (await isEntry(file))) throw error;
    return { target: path.join(await fs.promises.realpath(path.dirname(file)), path.basename(file)), exists: false };
  }
}

async function isEntry(file: string): Promise<boolean> {
  try {
    await fs.promises.lstat(file);
    return true;
  } catch {
    return false;
  }
}

async function exists(folder: string): Promise<boolean> {
  try {
    await fs.promises.stat(folder);
    return true;
  } catch {
    return false;
  }
}

// Opened without blocking and without following a last link, and checked
// again once open; the limit holds for what is read, since the file may grow.
// Windows has neither flag; undefined counts as 0 in the bitwise or.
async function readRegularFile(target: string): Promise<FileRead> {
  const flags = fs.constants.O_RDONLY | fs.constants.O_NONBLOCK | fs.constants.O_NOFOLLOW;
  const handle = await fs.promises.open(target, flags);
  try {
    const stat = await handle.stat();
    if (!stat.isFile()) throw new Error("not a regular file");
    const chunks: Buffer[] = [];
    let total = 0;
    for (;;) {
      const { buffer, bytesRead } = await handle.read(Buffer.alloc(64 * 1024), 0, 64 * 1024, null);
      if (bytesRead === 0) break;
      total += bytesRead;
      if (total > maxConfigBytes) throw new Error(`larger than ${maxConfigBytes / (1024 * 1024)} MiB`);
      chunks.push(buffer.subarray(0, bytesRead));
    }
    let text: string;
    try {
      text = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(Buffer.concat(chunks, total));
    } catch {
      throw new Error(`read ${target}: not valid UTF-8`);
    }
    return { text, readOnly: (stat.mode & 0o200) === 0 };
  } finally {
    await handle.close();
  }
}
