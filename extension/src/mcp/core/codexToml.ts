// Adds our MCP server table to the text of a TOML configuration file, or takes
// it back out, without touching anything else the user wrote.
//
// The file is never serialised again: we append or cut our own three lines and
// parse the result to prove that it says what we meant and nothing more.
import { parse } from "smol-toml";
import type { EntryEdit, EntryUpdate, RemovalEdit } from "./entryEdit";

export interface StdioEntry {
  command: string;
  args: string[];
}

type Table = Record<string, unknown>;

// `text` is the file's content, undefined when the file does not exist. Any
// value already under `serversKey`.`name` means the server is registered.
export function addTomlServer(
  text: string | undefined,
  serversKey: string,
  name: string,
  entry: StdioEntry,
): EntryEdit {
  const block = blockLines(serversKey, name, entry)
    .map((line) => line + "\n")
    .join("");
  if (text === undefined) return { kind: "add", text: block, createdServers: true };

  const before = parseToml(text);
  if ("reason" in before) return { kind: "unusable", reason: before.reason };
  const servers = before.table[serversKey];
  if (isTable(servers) && Object.prototype.hasOwnProperty.call(servers, name)) return { kind: "present" };

  const written = text + (text === "" || text.endsWith("\n") ? "" : "\n") + block;
  const after = parseToml(written);
  if ("reason" in after) {
    return { kind: "unusable", reason: `${serversKey} cannot take another table: ${after.reason}` };
  }
  const expected = { ...before.table, [serversKey]: { ...(isTable(servers) ? servers : {}), [name]: entry } };
  if (!sameValue(after.table, expected)) return { kind: "unusable", reason: `${serversKey} cannot take another table` };
  return { kind: "add", text: written, createdServers: servers === undefined };
}

// Points our table at another program: only its command line changes, and
// only while our three lines stand as we wrote them (`from`), as for removal.
// A table the user edited, or spelled otherwise, is theirs and stays.
export function followTomlServer(
  text: string,
  serversKey: string,
  name: string,
  from: StdioEntry,
  command: string,
): EntryUpdate {
  const before = parseToml(text);
  if ("reason" in before) return { kind: "unusable", reason: before.reason };
  const servers = before.table[serversKey];
  if (!isTable(servers) || !Object.prototype.hasOwnProperty.call(servers, name) || !sameValue(servers[name], from)) {
    return { kind: "changed" };
  }
  const expected = { ...before.table, [serversKey]: { ...servers, [name]: { ...from, command } } };
  const [header, oldCommand, args] = blockLines(serversKey, name, from).map(escapeRegExp);
  const pattern = new RegExp(`(?<=^|\\n)(${header}\\r?\\n)${oldCommand}(?=\\r?\\n${args}(\\r?\\n|$))`, "g");
  for (const match of text.matchAll(pattern)) {
    const end = match.index + match[0].length;
    const written = text.slice(0, match.index) + match[1] + commandLine(command) + text.slice(end);
    const after = parseToml(written);
    if ("table" in after && sameValue(after.table, expected)) return { kind: "update", text: written };
  }
  return { kind: "changed" };
}

// Only the exact lines we append are taken out, wherever they now stand and
// whatever line endings they have; an entry the user edited stays.
export function removeTomlServer(text: string, serversKey: string, name: string, entry: StdioEntry): RemovalEdit {
  const before = parseToml(text);
  if ("reason" in before) return { kind: "unusable", reason: before.reason };
  const servers = before.table[serversKey];
  if (!isTable(servers) || !Object.prototype.hasOwnProperty.call(servers, name) || !sameValue(servers[name], entry)) {
    return { kind: "changed" };
  }

  // An implicit servers table goes away with its last sub-table.
  const others = without(servers, name);
  const accepted = [{ ...before.table, [serversKey]: others }];
  if (Object.keys(others).length === 0) accepted.push(without(before.table, serversKey));

  // The same lines may also stand inside a multi-line string; the one whose
  // removal leaves an accepted document is ours.
  const lines = blockLines(serversKey, name, entry).map(escapeRegExp);
  const pattern = new RegExp(`(?<=^|\\n)${lines.join("\\r?\\n")}(\\r?\\n|$)`, "g");
  for (const match of text.matchAll(pattern)) {
    const start = match.index;
    const rest = text.slice(0, start) + text.slice(start + match[0].length);
    const after = parseToml(rest);
    if ("table" in after && accepted.some((document) => sameValue(after.table, document))) {
      // A comment is the user's too: a file still holding one is not empty.
      return { kind: "remove", text: rest, empty: rest.trim() === "" };
    }
  }
  return { kind: "changed" };
}

function blockLines(serversKey: string, name: string, entry: StdioEntry): string[] {
  return [`[${serversKey}.${name}]`, commandLine(entry.command), `args = [${entry.args.map(tomlString).join(", ")}]`];
}

function commandLine(command: string): string {
  return `command = ${tomlString(command)}`;
}

// A Windows path reads best as a literal string, its backslashes as they are;
// one holding a quote or a control character, which a literal string cannot,
// and any other text go into a basic string with TOML's own escapes. (JSON's
// would leave U+007F bare, which TOML forbids there.)
function tomlString(text: string): string {
  const characters = Array.from(text);
  if (text.includes("\\") && !characters.some((c) => c === "'" || isControl(c))) return `'${text}'`;
  return `"${characters.map(escapeTomlCharacter).join("")}"`;
}

const shortEscapes: Partial<Record<string, string>> = {
  '"': '\\"',
  "\\": "\\\\",
  "\b": "\\b",
  "\n": "\\n",
  "\f": "\\f",
  "\r": "\\r",
};

function escapeTomlCharacter(character: string): string {
  const short = shortEscapes[character];
  if (short !== undefined) return short;
  return isControl(character) ? `\\u${character.charCodeAt(0).toString(16).padStart(4, "0")}` : character;
}

// TOML strings hold no control character but tab unescaped.
function isControl(character: string): boolean {
  const code = character.charCodeAt(0);
  return (code < 0x20 && character !== "\t") || code === 0x7f;
}

function parseToml(text: string): { table: Table } | { reason: string } {
  try {
    return { table: parse(text) };
  } catch (error) {
    return { reason: (error as Error).message.split(/\r?\n/)[0] };
  }
}

function without(table: Table, key: string): Table {
  return Object.fromEntries(Object.entries(table).filter(([other]) => other !== key));
}

function isTable(value: unknown): value is Table {
  return typeof value === "object" && value !== null && !Array.isArray(value) && !(value instanceof Date);
}

// Tables compare by their keys whatever the order, dates and times by what
// they say (local or with an offset included), numbers so that nan equals nan.
function sameValue(a: unknown, b: unknown): boolean {
  if (a instanceof Date || b instanceof Date) {
    return a instanceof Date && b instanceof Date && a.toISOString() === b.toISOString();
  }
  if (Array.isArray(a) || Array.isArray(b)) {
    return Array.isArray(a) && Array.isArray(b) && a.length === b.length && a.every((item, i) => sameValue(item, b[i]));
  }
  if (isTable(a) || isTable(b)) {
    if (!isTable(a) || !isTable(b)) return false;
    const keys = Object.keys(a);
    return (
      keys.length === Object.keys(b).length &&
      keys.every((key) => Object.prototype.hasOwnProperty.call(b, key) && sameValue(a[key], b[key]))
    );
  }
  return Object.is(a, b);
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}
