// The edit of a client's file in that file's own format.
import { addTomlServer, followTomlServer, removeTomlServer, StdioEntry } from "./codexToml";
import type { EntryEdit, EntryUpdate, RemovalEdit } from "./entryEdit";
import type { EntryFormat } from "./candidates";
import { addServerEntry, followServerEntry, holdsServerEntry, removeServerEntry } from "./mcpEntry";

export function addEntry(
  format: EntryFormat,
  text: string | undefined,
  serversKey: string,
  name: string,
  entry: StdioEntry,
): EntryEdit {
  return format === "toml"
    ? addTomlServer(text, serversKey, name, entry)
    : addServerEntry(text, serversKey, name, entry);
}

// Our entry, still `from` as we wrote it, pointed at `command`; nothing else
// of it changes.
export function followEntry(
  format: EntryFormat,
  text: string,
  serversKey: string,
  name: string,
  from: StdioEntry,
  command: string,
): EntryUpdate {
  return format === "toml"
    ? followTomlServer(text, serversKey, name, from, command)
    : followServerEntry(text, serversKey, name, from, { ...from, command });
}

export function removeEntry(
  format: EntryFormat,
  text: string,
  serversKey: string,
  name: string,
  entry: unknown,
  createdServers: boolean,
): RemovalEdit {
  return format === "toml"
    ? removeTomlServer(text, serversKey, name, entry as StdioEntry)
    : removeServerEntry(text, serversKey, name, entry, createdServers);
}

// Whether our entry is still exactly `entry`: what a removal would take back.
export function holdsEntry(
  format: EntryFormat,
  text: string,
  serversKey: string,
  name: string,
  entry: unknown,
): boolean {
  return format === "toml"
    ? removeTomlServer(text, serversKey, name, entry as StdioEntry).kind === "remove"
    : holdsServerEntry(text, serversKey, name, entry) === true;
}
