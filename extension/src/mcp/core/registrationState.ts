// What the Control Center says of one client file: whether it holds our MCP
// server, judged as the registration pass and the removal judge it, from the
// file's text and the record, without writing anything.
import { isDeepStrictEqual } from "util";
import type { McpCandidate } from "./candidates";
import { addEntry, holdsEntry } from "./entryFormats";

const serverName = "quillvane";

// The file as read: its text (undefined when there is none yet) and whether
// its owner may write it, or the reason it could not be read.
export type FileRead = { text: string | undefined; readOnly: boolean } | { reason: string };

// The part of a record entry that the state depends on.
export interface RecordedEntry {
  file: string;
  serversKey: string;
  name: string;
  value: unknown;
  createdServers: boolean;
  removedByUser?: boolean;
}

export function registrationState(
  candidate: Pick<McpCandidate, "format" | "serversKey" | "entry">,
  read: FileRead,
  recorded: RecordedEntry | undefined,
): string {
  if ("reason" in read) return `Skipped: ${read.reason}`;
  const { format, serversKey, entry } = candidate;
  const edit = addEntry(format, read.text, serversKey, serverName, entry);
  if (edit.kind === "unusable") return `Skipped: ${edit.reason}`;
  if (edit.kind === "present") {
    // Ours while it is exactly as we wrote it: what the removal would take back.
    const ours =
      read.text !== undefined &&
      recorded !== undefined &&
      !recorded.removedByUser &&
      holdsEntry(format, read.text, serversKey, serverName, recorded.value);
    if (!ours) return "Registered by you";
    return isDeepStrictEqual(recorded.value, entry) ? "Registered" : "Registered (outdated)";
  }
  if (recorded?.removedByUser) return "Removed by you";
  // The pass would have to write the file, and refuses to.
  if (read.readOnly) return "Skipped: read-only";
  return "Not registered";
}

// The entries of the record's text; none when it is not a whole record of
// registrations, since the pass then sets it aside and starts a new one.
export function recordedEntries(text: string | undefined): RecordedEntry[] {
  if (text === undefined) return [];
  let document: unknown;
  try {
    document = JSON.parse(text);
  } catch {
    return [];
  }
  const registrations = isObject(document) ? document.registrations : undefined;
  return Array.isArray(registrations) && registrations.every(isRecordedEntry) ? registrations : [];
}

function isRecordedEntry(r: unknown): r is RecordedEntry {
  return (
    isObject(r) &&
    typeof r.file === "string" &&
    typeof r.serversKey === "string" &&
    typeof r.name === "string" &&
    "value" in r &&
    typeof r.createdServers === "boolean" &&
    (r.removedByUser === undefined || typeof r.removedByUser === "boolean")
  );
}

// Our entry's record for the file at the real path `file`; Windows file names
// ignore letter case.
export function findRecorded(
  entries: readonly RecordedEntry[],
  file: string,
  serversKey: string,
  platform: NodeJS.Platform,
): RecordedEntry | undefined {
  const same = (a: string, b: string) => (platform === "win32" ? a.toLowerCase() === b.toLowerCase() : a === b);
  return entries.find((r) => same(r.file, file) && r.serversKey === serversKey && r.name === serverName);
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
