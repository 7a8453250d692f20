// The edit of a client's file in that file's own format.
import { addTomlServer, removeTomlServer, StdioEntry } from "./codexToml";
import type { EntryEdit, RemovalEdit } from "./entryEdit";
import type { EntryFormat } from "./candidates";
import { addServerEntry, removeServerEntry } from "./mcpEntry";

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
