// The record of the MCP entries our registration pass wrote, so that exactly
// those, and only while they are as we wrote them, can be taken back. Each
// change reads the file afresh and replaces it whole, as client files are:
// editors sharing the record may lose one another's change in a race, which
// leaves an entry behind but can never make us remove one that is not ours.
import * as fs from "fs";
import * as path from "path";
import { ChangedWhileUpdating, ConfigFile, openConfigFile, replaceConfigFile } from "./clientConfigFile";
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

export class RegistrationRecord {
  constructor(
    readonly file: string,
    private readonly log: (line: string) => void,
  ) {}

  list(): Registration[] {
    if (!fs.existsSync(path.dirname(this.file))) return [];
    return this.load().registrations;
  }

  find(file: string, serversKey: string, name: string): Registration | undefined {
    return this.list().find((r) => sameKey(r, { file, serversKey, name }));
  }

  // Adds `registration`, replacing any earlier one for the same file and key.
  put(registration: Registration): void {
    this.update((list) => [...list.filter((r) => !sameKey(r, registration)), registration]);
  }

  drop(...registrations: Registration[]): void {
    this.update((list) => list.filter((r) => !registrations.some((gone) => sameKey(r, gone))));
  }

  private update(change: (list: Registration[]) => Registration[]): void {
    // Our own folder, unlike a client's, is made when needed.
    fs.mkdirSync(path.dirname(this.file), { recursive: true });
    for (let attempt = 1; ; attempt++) {
      const { file, registrations } = this.load();
      try {
        replaceConfigFile(file, JSON.stringify({ registrations: change(registrations) }, null, 2) + "\n");
        return;
      } catch (error) {
        if (!(error instanceof ChangedWhileUpdating) || attempt === 2) throw error;
      }
    }
  }

  // A record that cannot be read or parsed is moved aside and a new one
  // started: nothing then proves the entries it listed are ours.
  private load(): { file: ConfigFile; registrations: Registration[] } {
    let reason: string;
    try {
      const file = openConfigFile(this.file);
      if (file.text === undefined) return { file, registrations: [] };
      const registrations = parseRecord(file.text);
      if (registrations) return { file, registrations };
      reason = "not a record of MCP registrations";
    } catch (error) {
      reason = (error as Error).message;
    }
    this.log(`[QuillVane] Skipping ${this.file}: ${reason}`);
    const aside = `${this.file}.bad`;
    fs.rmSync(aside, { recursive: true, force: true });
    fs.renameSync(this.file, aside);
    return { file: openConfigFile(this.file), registrations: [] };
  }
}

function parseRecord(text: string): Registration[] | undefined {
  const document = JSON.parse(text) as unknown;
  if (typeof document !== "object" || document === null) return undefined;
  const registrations = (document as { registrations?: unknown }).registrations;
  if (!Array.isArray(registrations) || !registrations.every(isRegistration)) return undefined;
  return registrations;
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
