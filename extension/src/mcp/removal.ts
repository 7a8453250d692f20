// Takes back the MCP entries the record says we wrote: each only while it is
// still exactly as we wrote it. Runs in the editor and in the uninstall
// script, so it uses no editor API.
import {
  ChangedWhileUpdating,
  deleteConfigFile,
  isReadOnly,
  openConfigFile,
  replaceConfigFile,
} from "./clientConfigFile";
import { removeEntry } from "./core/entryFormats";
import { Registration, RegistrationRecord } from "./registrationRecord";

export interface RemovalSummary {
  // Files our entry was taken out of (or that were deleted, being ours alone).
  removed: string[];
  // Files left as they were.
  left: string[];
}

// Every record is dealt with and the outcome logged: "Removed" lines, and
// "Left" lines for a file whose entry changed or that cannot be read or
// written. A failed write keeps its record, so a later removal tries again;
// every other record is dropped, all in one write of the record at the end
// (the uninstall script has seconds to live). A record of an entry the user
// removed goes without a word.
export function removeRegistrations(record: RegistrationRecord, log: (line: string) => void): RemovalSummary {
  const summary: RemovalSummary = { removed: [], left: [] };
  const done: Registration[] = [];
  for (const registration of record.list()) {
    if (registration.removedByUser) {
      done.push(registration);
      continue;
    }
    const outcome = removeWithRetry(registration);
    if (outcome.kind === "removed") {
      log(`[QuillVane] Removed MCP server from: ${registration.file}`);
      summary.removed.push(registration.file);
    } else {
      log(`[QuillVane] Left ${registration.file}: ${outcome.reason}`);
      summary.left.push(registration.file);
    }
    if (outcome.kind !== "write failed") done.push(registration);
  }
  if (done.length > 0) record.takeBack(...done);
  return summary;
}

type Outcome = { kind: "removed" } | { kind: "left" | "write failed"; reason: string };

// A client that rewrites its own file while we write it gets one more try;
// after that the file is left to it, with the record kept.
function removeWithRetry(registration: Registration): Outcome {
  try {
    return removeOnce(registration);
  } catch (error) {
    if (!(error instanceof ChangedWhileUpdating)) throw error;
  }
  try {
    return removeOnce(registration);
  } catch (error) {
    return { kind: "write failed", reason: (error as Error).message };
  }
}

function removeOnce(registration: Registration): Outcome {
  const left = (reason: string): Outcome => ({ kind: "left", reason });
  let file;
  try {
    file = openConfigFile(registration.file, registration.within);
  } catch (error) {
    return left((error as Error).message);
  }
  if (file.text === undefined) return left("the entry was changed or removed");
  const { serversKey, name, value, createdServers } = registration;
  const edit = removeEntry(registration.format, file.text, serversKey, name, value, createdServers);
  if (edit.kind === "changed") return left("the entry was changed or removed");
  if (edit.kind === "unusable") return left(edit.reason);
  if (isReadOnly(file)) return left("read-only");
  try {
    if (registration.createdFile && edit.empty) deleteConfigFile(file);
    else replaceConfigFile(file, edit.text);
  } catch (error) {
    if (error instanceof ChangedWhileUpdating) throw error;
    return { kind: "write failed", reason: (error as Error).message };
  }
  return { kind: "removed" };
}
