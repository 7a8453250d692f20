// What the record of our MCP entries holds, and how its text is read: by the
// record itself, and by the Control Center, which only looks.
import type { EntryFormat } from "./candidates";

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

// A client file as it was when it last held our entry (its size, modification
// time and identity, as decimal text), with the command that entry named.
export interface SeenFile {
  size: string;
  mtime: string;
  id: string;
  command: string;
}

export type SeenFiles = Record<string, SeenFile>;

export interface RecordContents {
  registrations: Registration[];
  seen: SeenFiles;
}

// The contents of a record's text; undefined when it is JSON of another
// shape. Text that is not JSON throws JSON.parse's SyntaxError.
export function parseRecord(text: string): RecordContents | undefined {
  const document = JSON.parse(text) as unknown;
  if (typeof document !== "object" || document === null) return undefined;
  const { registrations, seen } = document as { registrations?: unknown; seen?: unknown };
  if (!Array.isArray(registrations) || !registrations.every(isRegistration)) return undefined;
  // What was seen only saves reads: an odd value is forgotten, not fatal.
  return { registrations, seen: isSeenFiles(seen) ? seen : {} };
}

// The same file, servers key and name; Windows file names ignore letter case.
export function sameRegistration(
  a: Pick<Registration, "file" | "serversKey" | "name">,
  b: Pick<Registration, "file" | "serversKey" | "name">,
  platform: NodeJS.Platform,
): boolean {
  const sameFile = platform === "win32" ? a.file.toLowerCase() === b.file.toLowerCase() : a.file === b.file;
  return sameFile && a.serversKey === b.serversKey && a.name === b.name;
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
