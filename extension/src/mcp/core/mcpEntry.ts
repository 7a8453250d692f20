// Adds our MCP server entry to the text of an AI client's JSON configuration
// file, or takes it back out, changing nothing else that the file says.
//
// The text is validated with JSON.parse (its error text is what the user sees,
// and its value answers whether our entry is there, which is all most starts
// need). Only a file that is going to be written gets a syntax tree, built
// from jsonc-parser's scanner: it keeps the members in the order they stand
// and each number literal as written; a plain object would move integer-like
// keys ("2", "10") to the front and turn 12345678901234567890 or 1e400 into
// other numbers. Clients' files run to tens of megabytes, so the tree stops
// two levels down, where the servers live: anything deeper is kept as its
// text, already in the written layout.
import { isDeepStrictEqual } from "util";
import { createScanner, JSONScanner, SyntaxKind } from "jsonc-parser";
import { layoutValue, writtenToken } from "./jsonLayout";
import type { EntryEdit, EntryUpdate, RemovalEdit } from "./entryEdit";

type Tree = ObjectTree | ArrayTree | ScalarTree | TextTree;
interface ObjectTree {
  kind: "object";
  members: { key: string; value: Tree }[];
}
interface ArrayTree {
  kind: "array";
  items: Tree[];
}
interface ScalarTree {
  kind: "scalar";
  text: string; // as written back
  value: unknown; // for JavaScript's truthiness
}
// An object or array below the levels we edit, in the written layout at the
// indentation of its place.
interface TextTree {
  kind: "text";
  text: string;
}

// `text` is the file's content, undefined when the file does not exist.
// Members under `serversKey` whose value is null, false, 0 or "" count as
// absent; any other value of `name` there, empty ones included, means the
// server is registered already.
export function addServerEntry(text: string | undefined, serversKey: string, name: string, entry: unknown): EntryEdit {
  let document: Tree;
  if (text === undefined) {
    document = { kind: "object", members: [] };
  } else {
    const parsed = parseStrictly(text);
    if ("reason" in parsed) return { kind: "unusable", reason: parsed.reason };
    if (isPresent(parsed.value, serversKey, name)) return { kind: "present" };
    document = treeOf(text, parsed.value);
  }
  if (document.kind !== "object") return { kind: "unusable", reason: "the document is not a JSON object" };

  let servers = lastMember(document, serversKey);
  const createdServers = !servers || isFalsy(servers.value);
  if (!servers) {
    servers = { key: serversKey, value: { kind: "object", members: [] } };
    document.members.push(servers);
  } else if (isFalsy(servers.value)) {
    servers.value = { kind: "object", members: [] };
  }
  if (servers.value.kind !== "object") return { kind: "unusable", reason: `"${serversKey}" is not a JSON object` };

  const existing = lastMember(servers.value, name);
  if (existing) existing.value = fromValue(entry);
  else servers.value.members.push({ key: name, value: fromValue(entry) });
  return { kind: "add", text: render(document), createdServers };
}

// JSON.parse keeps the last of duplicate keys, as lastMember does.
function isPresent(document: unknown, serversKey: string, name: string): boolean {
  if (!isObject(document) || !Object.prototype.hasOwnProperty.call(document, serversKey)) return false;
  const servers = document[serversKey];
  if (!isObject(servers) || !Object.prototype.hasOwnProperty.call(servers, name)) return false;
  const value = servers[name];
  return !(value === null || value === false || value === 0 || value === "");
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// Replaces the value of `name` in `serversKey` with `to`, in its place, while
// that value still equals `from` as JSON (the order of its members aside).
export function followServerEntry(
  text: string,
  serversKey: string,
  name: string,
  from: unknown,
  to: unknown,
): EntryUpdate {
  const found = findOurs(text, serversKey, name, from);
  if ("kind" in found) return found;
  const { document, member } = found;
  member.value = fromValue(to);
  return { kind: "update", text: render(document) };
}

// Takes `name` out of `serversKey` while its value still equals `entry` as
// JSON (the order of its members aside). The servers object goes too when the
// adding made it (`createdServers`) and it is left empty.
export function removeServerEntry(
  text: string,
  serversKey: string,
  name: string,
  entry: unknown,
  createdServers: boolean,
): RemovalEdit {
  const found = findOurs(text, serversKey, name, entry);
  if ("kind" in found) return found;
  const { document, servers, serverList, member } = found;
  serverList.members.splice(serverList.members.lastIndexOf(member), 1);
  if (createdServers && serverList.members.length === 0) {
    document.members.splice(document.members.lastIndexOf(servers), 1);
  }
  return { kind: "remove", text: render(document), empty: document.members.length === 0 };
}

interface Member {
  key: string;
  value: Tree;
}

// The member `name` of `serversKey` while its value still equals `entry` as
// JSON (the order of its members aside), with the objects that hold it.
function findOurs(
  text: string,
  serversKey: string,
  name: string,
  entry: unknown,
):
  | { document: ObjectTree; servers: Member; serverList: ObjectTree; member: Member }
  | { kind: "unusable"; reason: string }
  | { kind: "changed" } {
  const parsed = parseStrictly(text);
  if ("reason" in parsed) return { kind: "unusable", reason: parsed.reason };
  const held = holds(parsed.value, serversKey, name, entry);
  if (held !== true) return held === false ? { kind: "changed" } : held;
  const document = treeOf(text, parsed.value) as ObjectTree;
  const serverList = lastMember(document, serversKey) as Member & { value: ObjectTree };
  const member = lastMember(serverList.value, name) as Member;
  return { document, servers: serverList, serverList: serverList.value, member };
}

// Whether `name` in `serversKey` still equals `entry` as JSON (the order of
// its members aside), at the cost of one JSON.parse.
export function holdsServerEntry(
  text: string,
  serversKey: string,
  name: string,
  entry: unknown,
): boolean | { kind: "unusable"; reason: string } {
  const parsed = parseStrictly(text);
  if ("reason" in parsed) return { kind: "unusable", reason: parsed.reason };
  return holds(parsed.value, serversKey, name, entry);
}

function holds(
  document: unknown,
  serversKey: string,
  name: string,
  entry: unknown,
): boolean | { kind: "unusable"; reason: string } {
  if (!isObject(document)) return { kind: "unusable", reason: "the document is not a JSON object" };
  const servers = document[serversKey];
  return isObject(servers) && isDeepStrictEqual(servers[name], entry);
}

function parseStrictly(text: string): { value: unknown } | { reason: string } {
  try {
    return { value: JSON.parse(text) as unknown };
  } catch (error) {
    return { reason: (error as Error).message };
  }
}

// The tree of a text JSON.parse has accepted, so the tokens are known to
// form one valid document; `document` is what JSON.parse made of it.
function treeOf(text: string, document: unknown): Tree {
  const scanner = createScanner(text, true);
  scanner.scan();
  return readTree(scanner, text, 2, "", document);
}

// The value at the scanner's token, as a tree `levels` deep; on return the
// scanner stands on the value's last token, or just after it. `parsed` is the
// value as JSON.parse made it, where it is known (a duplicate key's earlier
// values are not).
function readTree(scanner: JSONScanner, text: string, levels: number, indent: string, parsed: unknown): Tree {
  const token = scanner.getToken();
  if (token !== SyntaxKind.OpenBraceToken && token !== SyntaxKind.OpenBracketToken) {
    return { kind: "scalar", text: writtenToken(scanner, text), value: scalarValue(scanner) };
  }
  if (levels === 0)
    return { kind: "text", text: writtenAsIs(scanner, text, indent, parsed) ?? layoutValue(scanner, text, indent) };
  const inner = indent + "  ";
  if (token === SyntaxKind.OpenBracketToken) {
    const items: Tree[] = [];
    while (scanner.scan() !== SyntaxKind.CloseBracketToken) {
      if (scanner.getToken() === SyntaxKind.CommaToken) scanner.scan();
      const item = Array.isArray(parsed) ? (parsed[items.length] as unknown) : undefined;
      items.push(readTree(scanner, text, levels - 1, inner, item));
    }
    return { kind: "array", items };
  }
  const members: Member[] = [];
  while (scanner.scan() !== SyntaxKind.CloseBraceToken) {
    if (scanner.getToken() === SyntaxKind.CommaToken) scanner.scan();
    const key = scanner.getTokenValue();
    scanner.scan(); // the colon
    scanner.scan();
    const member = isObject(parsed) && Object.prototype.hasOwnProperty.call(parsed, key) ? parsed[key] : undefined;
    members.push({ key, value: readTree(scanner, text, levels - 1, inner, member) });
  }
  return { kind: "object", members };
}

// JSON.stringify(value, null, 2) as it stands at `indent`: laid out inside
// one-letter members as deep as that, and cut out of them.
function stringifiedAt(value: unknown, indent: string): string {
  const nest = (inner: unknown) => {
    for (let i = 0; i < indent.length; i += 2) inner = { a: inner };
    return JSON.stringify(inner, null, 2);
  };
  const around = nest(null);
  const before = around.indexOf("null");
  const after = around.length - before - "null".length;
  const all = nest(value);
  return all.slice(before, all.length - after);
}

// Most clients write their files in the layout already: a value's text is
// then what JSON.stringify writes of it, the same number literals and member
// order included, and one comparison finds that. The scanner then goes on
// after it rather than through it.
function writtenAsIs(scanner: JSONScanner, text: string, indent: string, parsed: unknown): string | undefined {
  if (parsed === undefined) return undefined;
  const written = stringifiedAt(parsed, indent);
  const start = scanner.getTokenOffset();
  if (!text.startsWith(written, start)) return undefined;
  scanner.setPosition(start + written.length);
  return written;
}

function scalarValue(scanner: JSONScanner): unknown {
  switch (scanner.getToken()) {
    case SyntaxKind.StringLiteral:
      return scanner.getTokenValue();
    case SyntaxKind.NumericLiteral:
      return Number(scanner.getTokenValue());
    case SyntaxKind.TrueKeyword:
      return true;
    case SyntaxKind.FalseKeyword:
      return false;
    default:
      return null;
  }
}

function fromValue(value: unknown): Tree {
  if (Array.isArray(value)) return { kind: "array", items: value.map(fromValue) };
  if (value !== null && typeof value === "object") {
    return {
      kind: "object",
      members: Object.entries(value).map(([key, member]) => ({ key, value: fromValue(member) })),
    };
  }
  return { kind: "scalar", text: JSON.stringify(value), value };
}

// Duplicate keys are legal JSON; like JSON.parse, the last one counts.
function lastMember(tree: ObjectTree, key: string): Member | undefined {
  for (let i = tree.members.length - 1; i >= 0; i--) {
    if (tree.members[i].key === key) return tree.members[i];
  }
  return undefined;
}

function isFalsy(tree: Tree): boolean {
  return (
    tree.kind === "scalar" && (tree.value === null || tree.value === false || tree.value === 0 || tree.value === "")
  );
}

// Two blanks per level, one member or element a line, "key": value, empty
// containers as their two brackets, no line break at the end: the layout of
// JSON.stringify(value, null, 2).
function render(tree: Tree): string {
  const out: string[] = [];
  renderInto(tree, "", out);
  return out.join("");
}

function renderInto(tree: Tree, indent: string, out: string[]): void {
  const inner = indent + "  ";
  switch (tree.kind) {
    case "object":
      if (tree.members.length === 0) {
        out.push("{}");
        return;
      }
      tree.members.forEach((member, i) => {
        out.push(i === 0 ? "{\n" : ",\n", inner, JSON.stringify(member.key), ": ");
        renderInto(member.value, inner, out);
      });
      out.push("\n", indent, "}");
      return;
    case "array":
      if (tree.items.length === 0) {
        out.push("[]");
        return;
      }
      tree.items.forEach((item, i) => {
        out.push(i === 0 ? "[\n" : ",\n", inner);
        renderInto(item, inner, out);
      });
      out.push("\n", indent, "]");
      return;
    case "scalar":
    case "text":
      out.push(tree.text);
  }
}
