// What the Control Center says of one client file: whether it holds our MCP
// server, judged as the registration pass and the removal judge it, from the
// file's text and the record, without writing anything.
import { isDeepStrictEqual } from "util";
import type { McpCandidate } from "./candidates";
import { addEntry, holdsEntry } from "./entryFormats";
import { parseRecord, Registration, sameRegistration } from "./recordContents";

const serverName = "quillvane";

// The file as read: its text (undefined when there is none yet) and whether
// its owner may write it, or the reason it could not be read.
export type FileRead = { text: string | undefined; readOnly: boolean } | { reason: string };

export function registrationState(
  candidate: Pick<McpCandidate, "format" | "serversKey" | "entry">,
  read: FileRead,
  recorded: Registration | undefined,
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
export function recordedEntries(text: string | undefined): Registration[] {
  if (text === undefined) return [];
  try {
    return parseRecord(text)?.registrations ?? [];
  } catch {
    return [];
  }
}

// Our entry's record for the file at the real path `file`.
export function findRecorded(
  entries: readonly Registration[],
  file: string,
  serversKey: string,
  platform: NodeJS.Platform,
): Registration | undefined {
  return entries.find((r) => sameRegistration(r, { file, serversKey, name: serverName }, platform));
}
