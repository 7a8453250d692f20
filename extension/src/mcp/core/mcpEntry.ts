// Adds our MCP server entry to the text of an AI client's JSON configuration
// file, or takes it back out, changing nothing else that the file says.
//
// The text is validated with JSON.parse (its error text is what the user sees)
// and its structure is taken from jsonc-parser's syntax tree, which keeps the
// members in the order they stand and each number literal as written; a plain
// object would move integer-like keys ("2", "10") to the front and turn
// 12345678901234567890 or 1e400 into other numbers.
import { isDeepStrictEqual } from "util";
import { parseTree, printParseErrorCode, Node, ParseError } from "jsonc-parser";
import type { EntryEdit, EntryUpdate, RemovalEdit } from "./entryEdit";

type Tree = ObjectTree | ArrayTree | ScalarTree;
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
    document = parsed.tree;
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
  if (existing && !isFalsy(existing.value)) return { kind: "present" };
  if (existing) existing.value = fromValue(entry);
  else servers.value.members.push({ key: name, value: fromValue(entry) });
  return { kind: "add", text: render(document, ""), createdServers };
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
  return { kind: "update", text: render(document, "") };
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
  return { kind: "remove", text: render(document, ""), empty: document.members.length === 0 };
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
  const document = parsed.tree;
  if (document.kind !== "object") return { kind: "unusable", reason: "the document is not a JSON object" };
  const servers = lastMember(document, serversKey);
  if (!servers || servers.value.kind !== "object") return { kind: "changed" };
  const member = lastMember(servers.value, name);
  if (!member || !isDeepStrictEqual(JSON.parse(render(member.value, "")), entry)) return { kind: "changed" };
  return { document, servers, serverList: servers.value, member };
}

function parseStrictly(text: string): { tree: Tree } | { reason: string } {
  try {
    JSON.parse(text);
  } catch (error) {
    return { reason: (error as Error).message };
  }
  const errors: ParseError[] = [];
  const root = parseTree(text, errors, { disallowComments: true, allowTrailingComma: false });
  if (!root || errors.length > 0) {
    if (errors.length === 0) return { reason: "empty document" };
    return { reason: `${printParseErrorCode(errors[0].error)} at offset ${errors[0].offset}` };
  }
  return { tree: fromNode(root, text) };
}

function fromNode(node: Node, text: string): Tree {
  const children = node.children ?? [];
  switch (node.type) {
    case "object":
      return {
        kind: "object",
        // A property node holds its key and its value; the strict parse
        // above admits no property without either.
        members: children.map((property) => {
          const [key, value] = property.children ?? [];
          return { key: key.value as string, value: fromNode(value, text) };
        }),
      };
    case "array":
      return { kind: "array", items: children.map((child) => fromNode(child, text)) };
    case "string":
      return { kind: "scalar", text: JSON.stringify(node.value), value: node.value };
    default:
      // Numbers, true, false and null stand as they were written.
      return { kind: "scalar", text: text.slice(node.offset, node.offset + node.length), value: node.value };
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
function lastMember(tree: ObjectTree, key: string): { key: string; value: Tree } | undefined {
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
function render(tree: Tree, indent: string): string {
  const inner = indent + "  ";
  switch (tree.kind) {
    case "object":
      if (tree.members.length === 0) return "{}";
      return `{\n${tree.members.map((m) => `${inner}${JSON.stringify(m.key)}: ${render(m.value, inner)}`).join(",\n")}\n${indent}}`;
    case "array":
      if (tree.items.length === 0) return "[]";
      return `[\n${tree.items.map((item) => inner + render(item, inner)).join(",\n")}\n${indent}]`;
    case "scalar":
      return tree.text;
  }
}
