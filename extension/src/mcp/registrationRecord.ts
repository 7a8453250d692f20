// The record of the MCP entries our registration pass wrote, so that exactly
// those, and only while they are as we wrote them, can be taken back. Passes
// and removals change it under the registration lock; each change reads the
// file afresh and replaces it whole, as client files are.
//
// It also remembers each client file as it was when a pass last found or
// wrote our entry there, so that a start can pass over the files that have
// not changed since without reading them.
import * as fs from "fs";
import * as path from "path";
import {
  ChangedWhileUpdating,
  ConfigFile,
  FileStamp,
  NotText,
  openConfigFile,
  replaceConfigFile,
} from "./clientConfigFile";
import type { EntryFormat } from "./core/candidates";

export interface Registration {
  // The file's real path.
  file: string;
  // The workspace root a workspace's file must stay inside.
  within?: string;
  format: EntryFormat;
  serversKey: string;
  name: string;
  // The exact value we wrote.
  value: unknown;
  createdFile: boolean;
  createdServers: boolean;
  // Set when a start-up pass found our entry gone: the user removed it, so
  // the quiet pass leaves the file alone.
  removedByUser?: boolean;
}

// A client file as it was when it last held our entry, with the command that
// entry named.
export interface SeenFile extends FileStamp {
  command: string;
}

type SeenFiles = Record<string, SeenFile>;

interface Contents {
  registrations: Registration[];
  seen: SeenFiles;
}

export class RegistrationRecord {
  constructor(
    readonly file: string,
    private readonly log: (line: string) => void,
  ) {}

  list(): Registration[] {
    return this.read().registrations;
  }

  find(file: string, serversKey: string, name: string): Registration | undefined {
    return this.list().find((r) => sameKey(r, { file, serversKey, name }));
  }

  // Adds `registration`, replacing any earlier one for the same file and key.
  put(registration: Registration): void {
    this.update(({ registrations, seen }) => ({
      registrations: [...registrations.filter((r) => !sameKey(r, registration)), registration],
      seen,
    }));
  }

  drop(...registrations: Registration[]): void {
    this.update(({ registrations: list, seen }) => ({
      registrations: list.filter((r) => !registrations.some((gone) => sameKey(r, gone))),
      seen,
    }));
  }

  // After a removal: the records of the entries dealt with go, and the
  // files it changed are read afresh at the next start.
  takeBack(...registrations: Registration[]): void {
    this.update(({ registrations: list }) => ({
      registrations: list.filter((r) => !registrations.some((gone) => sameKey(r, gone))),
      seen: {},
    }));
  }

  seenFiles(): SeenFiles {
    return this.read().seen;
  }

  setSeenFiles(seen: SeenFiles): void {
    this.update(({ registrations }) => ({ registrations, seen }));
  }

  private read(): Contents {
    if (!fs.existsSync(path.dirname(this.file))) return { registrations: [], seen: {} };
    return this.load().contents;
  }

  private update(change: (contents: Contents) => Contents): void {
    // Our own folder, unlike a client's, is made when needed.
    fs.mkdirSync(path.dirname(this.file), { recursive: true });
    // The lock keeps other passes out; an older version of ours that takes no
    // lock may still write between our read and our replacement once.
    for (let attempt = 1; ; attempt++) {
      const { file, contents } = this.load();
      try {
        replaceConfigFile(file, JSON.stringify(change(contents), null, 2) + "\n");
        return;
      } catch (error) {
        if (!(error instanceof ChangedWhileUpdating) || attempt === 2) throw error;
      }
    }
  }

  // A record that is not JSON, not text, or not the shape of a record is
  // moved aside and a new one started: nothing then proves the entries it
  // listed are ours. One that cannot be read is an error: it may well be
  // sound, and moving it would lose the entries it proves ours.
  private load(): { file: ConfigFile; contents: Contents } {
    let reason: string;
    try {
      const file = openConfigFile(this.file);
      if (file.text === undefined) return { file, contents: { registrations: [], seen: {} } };
      const contents = parseRecord(file.text);
      if (contents) return { file, contents };
      reason = "not a record of MCP registrations";
    } catch (error) {
      if (!(error instanceof SyntaxError || error instanceof NotText)) throw error;
      reason = error.message;
    }
    this.log(`[QuillVane] Skipping ${this.file}: ${reason}`);
    const aside = `${this.file}.bad`;
    fs.rmSync(aside, { recursive: true, force: true });
    fs.renameSync(this.file, aside);
    return { file: openConfigFile(this.file), contents: { registrations: [], seen: {} } };
  }
}

function parseRecord(text: string): Contents | undefined {
  const document = JSON.parse(text) as unknown;
  if (typeof document !== "object" || document === null) return undefined;
  const { registrations, seen } = document as { registrations?: unknown; seen?: unknown };
  if (!Array.isArray(registrations) || !registrations.every(isRegistration)) return undefined;
  // What was seen only saves reads: an odd value is forgotten, not fatal.
  return { registrations, seen: isSeenFiles(seen) ? seen : {} };
}

function isSeenFiles(value: unknown): value is SeenFiles {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return false;
  return Object.values(value).every((file) => {
    if (typeof file !== "object" || file === null) return false;
    const { size, mtime, id, command } = file as Record<string, unknown>;
    return [size, mtime, id, command].every((field) => typeof field === "string");
  });
}

function isRegistration(value: unknown): value is Registration {
  if (typeof value !== "object" || value === null) return false;
  const r = value as Record<string, unknown>;
  return (
    typeof r.file === "string" &&
    (r.within === undefined || typeof r.within === "string") &&
    (r.format === "json" || r.format === "toml") &&
    typeof r.serversKey === "string" &&
    typeof r.name === "string" &&
    "value" in r &&
    typeof r.createdFile === "boolean" &&
    typeof r.createdServers === "boolean" &&
    (r.removedByUser === undefined || typeof r.removedByUser === "boolean")
  );
}

// Windows file names ignore letter case.
function sameKey(a: Pick<Registration, "file" | "serversKey" | "name">, b: typeof a): boolean {
  const same = (x: string, y: string) => (process.platform === "win32" ? x.toLowerCase() === y.toLowerCase() : x === y);
  return same(a.file, b.file) && a.serversKey === b.serversKey && a.name === b.name;
}
