import * as assert from "assert";
import { test } from "node:test";
import { parse } from "smol-toml";
import { addTomlServer, followTomlServer, removeTomlServer } from "../src/mcp/core/codexToml";
import type { EntryEdit, EntryUpdate, RemovalEdit } from "../src/mcp/core/entryEdit";

const entry = { command: "quillvane", args: ["mcp"] };
const block = '[mcp_servers.quillvane]\ncommand = "quillvane"\nargs = ["mcp"]\n';
const add = (text: string | undefined): EntryEdit => addTomlServer(text, "mcp_servers", "quillvane", entry);
const remove = (text: string): RemovalEdit => removeTomlServer(text, "mcp_servers", "quillvane", entry);
const parseError = (text: string): string => {
  try {
    parse(text);
  } catch (error) {
    return (error as Error).message.split("\n")[0];
  }
  throw new Error(`expected a parse error for ${text}`);
};
// Our entry as the written text reads back, in plain objects.
const readBack = (text: string): unknown => {
  const servers = parse(text).mcp_servers as Record<string, Record<string, unknown>>;
  return JSON.parse(JSON.stringify(servers.quillvane));
};
const serverNames = (text: string): string[] => {
  const servers: unknown = parse(text).mcp_servers;
  return servers === undefined ? [] : Object.keys(servers as object);
};

const comments = [
  "# Codex settings, by hand\n",
  'model = "o3"   # the fast one\n',
  "\n",
  "[mcp_servers.other]\n",
  "command = 'other-mcp'  # literal string\n",
  'args = ["--port",  8080]\n',
  "\n",
  "# end\n",
].join("");

// Files that take our block; `removed` is what taking it out again leaves.
const takers: { name: string; before: string | undefined; written: string; created: boolean; removed: string }[] = [
  { name: "new file", before: undefined, written: block, created: true, removed: "" },
  { name: "empty file", before: "", written: block, created: true, removed: "" },
  {
    name: "no final line break",
    before: 'model = "o3"',
    written: `model = "o3"\n${block}`,
    created: true,
    removed: 'model = "o3"\n',
  },
  {
    name: "a comment last, no line break",
    before: "# end",
    written: `# end\n${block}`,
    created: true,
    removed: "# end\n",
  },
  { name: "other server and comments", before: comments, written: comments + block, created: false, removed: comments },
  {
    name: "CRLF",
    before: 'model = "o3"\r\n\r\n',
    written: `model = "o3"\r\n\r\n${block}`,
    created: true,
    removed: 'model = "o3"\r\n\r\n',
  },
  {
    name: "explicit empty servers table",
    before: "[mcp_servers]\n",
    written: `[mcp_servers]\n${block}`,
    created: false,
    removed: "[mcp_servers]\n",
  },
  {
    name: "dates, times and nan compare by value",
    before: "at = 1979-05-27T07:32:00-08:00\nday = 1979-05-27\nlocal = 1979-05-27T07:32:00\nnoon = 12:00:00\nx = nan\n",
    written: `at = 1979-05-27T07:32:00-08:00\nday = 1979-05-27\nlocal = 1979-05-27T07:32:00\nnoon = 12:00:00\nx = nan\n${block}`,
    created: true,
    removed:
      "at = 1979-05-27T07:32:00-08:00\nday = 1979-05-27\nlocal = 1979-05-27T07:32:00\nnoon = 12:00:00\nx = nan\n",
  },
];

test("add: our three lines appended, every earlier byte kept; present and unusable files left alone", () => {
  for (const c of takers) {
    assert.deepStrictEqual(add(c.before), { kind: "add", text: c.written, createdServers: c.created }, c.name);
    assert.deepStrictEqual(readBack(c.written), entry, c.name);
  }

  const present = [
    block,
    'mcp_servers.quillvane = { command = "other" }\n',
    "[mcp_servers]\nquillvane = 1\n",
    "mcp_servers = { quillvane = {} }\n",
    '[mcp_servers.quillvane]\ncommand = "quillvane"\nargs = ["mcp", "--verbose"]\n',
  ];
  for (const text of present) assert.deepStrictEqual(add(text), { kind: "present" }, text);

  const taken = (text: string) => `mcp_servers cannot take another table: ${parseError(text + block)}`;
  const unusable: [string, string][] = [
    ["model = \n", parseError("model = \n")],
    ["[mcp_servers.other]\ncommand = 'unterminated\n", parseError("[mcp_servers.other]\ncommand = 'unterminated\n")],
    ["mcp_servers = {}\n", taken("mcp_servers = {}\n")],
    ['mcp_servers = { other = { command = "x" } }\n', taken('mcp_servers = { other = { command = "x" } }\n')],
    ['mcp_servers = "none"\n', taken('mcp_servers = "none"\n')],
    ["mcp_servers = []\n", taken("mcp_servers = []\n")],
    // Parses, but our table would land in the last element of the array.
    ['[[mcp_servers]]\nname = "a"\n', "mcp_servers cannot take another table"],
  ];
  for (const [text, reason] of unusable) {
    assert.notStrictEqual(reason, "", text);
    assert.deepStrictEqual(add(text), { kind: "unusable", reason }, text);
  }
});

test("remove: only our three lines go, wherever they stand; an edited entry stays", () => {
  for (const c of takers) {
    // Only a file with nothing left, not even a comment, counts as empty.
    const removed: RemovalEdit = { kind: "remove", text: c.removed, empty: c.removed.trim() === "" };
    assert.deepStrictEqual(remove(c.written), removed, c.name);
  }

  const crlfBlock = block.replace(/\n/g, "\r\n");
  const inString = `note = """\n${block}"""\n`;
  const removable: { name: string; text: string; left: string }[] = [
    {
      name: "user's lines added after ours",
      text: `model = "o3"\n${block}\n[profiles.fast]\nmodel = "o4-mini"\n`,
      left: 'model = "o3"\n\n[profiles.fast]\nmodel = "o4-mini"\n',
    },
    {
      name: "editor turned the file to CRLF",
      text: `a = 1\r\n${crlfBlock}[b]\r\nc = 2\r\n`,
      left: "a = 1\r\n[b]\r\nc = 2\r\n",
    },
    { name: "final line break removed", text: `a = 1\n${block.slice(0, -1)}`, left: "a = 1\n" },
    { name: "our lines also quoted in a string", text: inString + block, left: inString },
    {
      name: "other servers stay",
      text: `${block}[mcp_servers.other]\ncommand = "x"\n`,
      left: '[mcp_servers.other]\ncommand = "x"\n',
    },
  ];
  for (const c of removable) {
    assert.deepStrictEqual(remove(c.text), { kind: "remove", text: c.left, empty: false }, c.name);
    assert.ok(!serverNames(c.left).includes("quillvane"), c.name);
  }

  const changed: { name: string; text: string }[] = [
    { name: "absent", text: comments },
    { name: "args changed", text: block.replace('["mcp"]', '["mcp", "--verbose"]') },
    { name: "command changed", text: block.replace('command = "quillvane"', 'command = "/opt/quillvane"') },
    { name: "a key the user wrote under ours", text: `${block}env = { A = "1" }\n` },
    { name: "same value, other spelling", text: block.replace('["mcp"]', '[ "mcp" ]') },
    { name: "same value, inline", text: 'mcp_servers.quillvane = { command = "quillvane", args = ["mcp"] }\n' },
    { name: "indented", text: block.replace("command", "  command") },
    { name: "servers not a table", text: "mcp_servers = 1\n" },
    // Our lines stand only inside the string: cutting them would change it.
    {
      name: "only quoted in a string",
      text: `${inString}mcp_servers.quillvane = { command = "quillvane", args = ["mcp"] }\n`,
    },
  ];
  for (const c of changed) {
    assert.doesNotThrow(() => parse(c.text), c.name);
    assert.deepStrictEqual(remove(c.text), { kind: "changed" }, c.name);
  }

  for (const text of ["model = \n", `${block}${block}`]) {
    assert.deepStrictEqual(remove(text), { kind: "unusable", reason: parseError(text) }, text);
  }
});

// Commands as the user's machine may name the program, with the line each
// becomes: Windows paths as literal strings where they can be, anything else
// as a basic string with TOML's escapes.
const commands: { name: string; command: string; line: string }[] = [
  {
    name: "Windows path with blanks and letters beyond ASCII",
    command: "C:\\Users\\Ana María\\AppData\\Roaming\\Python\\Python312\\Scripts\\quillvane.exe",
    line: "command = 'C:\\Users\\Ana María\\AppData\\Roaming\\Python\\Python312\\Scripts\\quillvane.exe'",
  },
  {
    name: "Windows path with an apostrophe",
    command: "C:\\Users\\O'Brien\\.local\\bin\\quillvane.exe",
    line: 'command = "C:\\\\Users\\\\O\'Brien\\\\.local\\\\bin\\\\quillvane.exe"',
  },
  {
    name: "UNC path",
    command: "\\\\server\\tools\\日本語\\quillvane.exe",
    line: "command = '\\\\server\\tools\\日本語\\quillvane.exe'",
  },
  { name: "POSIX path", command: "/home/ana/.local/bin/quillvane", line: 'command = "/home/ana/.local/bin/quillvane"' },
  {
    name: "quotes, a tab, DEL and a line break",
    command: '/opt/"q"\tx\u007f\ny',
    line: 'command = "/opt/\\"q\\"\tx\\u007f\\ny"',
  },
];

test("a program's path is written as TOML requires and reads back exactly", () => {
  for (const c of commands) {
    const ours = { command: c.command, args: ["mcp"] };
    const written = `[mcp_servers.quillvane]\n${c.line}\nargs = ["mcp"]\n`;
    const edit = addTomlServer(comments, "mcp_servers", "quillvane", ours);
    assert.deepStrictEqual(edit, { kind: "add", text: comments + written, createdServers: false }, c.name);
    assert.deepStrictEqual(readBack(comments + written), ours, c.name);
    assert.deepStrictEqual(
      removeTomlServer(comments + written, "mcp_servers", "quillvane", ours),
      { kind: "remove", text: comments, empty: false },
      c.name,
    );
  }
});

test("follow: only the command line of our own table changes, while our lines stand as we wrote them", () => {
  const follow = (text: string, command: string): EntryUpdate =>
    followTomlServer(text, "mcp_servers", "quillvane", entry, command);
  for (const c of commands) {
    const text = `${comments}${block}[profiles.fast]\nmodel = "o4-mini"\n`;
    const followed = text.replace('command = "quillvane"', c.line);
    assert.deepStrictEqual(follow(text, c.command), { kind: "update", text: followed }, c.name);
    assert.deepStrictEqual(readBack(followed), { ...entry, command: c.command }, c.name);
  }

  const crlf = `a = 1\r\n${block.replace(/\n/g, "\r\n")}`;
  assert.deepStrictEqual(follow(crlf, "/opt/q"), {
    kind: "update",
    text: crlf.replace('"quillvane"', '"/opt/q"'),
  });
  const inString = `note = """\n${block}"""\n`;
  assert.deepStrictEqual(follow(inString + block, "/opt/q"), {
    kind: "update",
    text: inString + block.replace('"quillvane"', '"/opt/q"'),
  });

  const changed: { name: string; text: string }[] = [
    { name: "absent", text: comments },
    { name: "args changed", text: block.replace('["mcp"]', '["mcp", "--verbose"]') },
    { name: "command changed", text: block.replace('command = "quillvane"', 'command = "/opt/mine"') },
    { name: "a key the user wrote under ours", text: `${block}env = { A = "1" }\n` },
    { name: "same value, inline", text: 'mcp_servers.quillvane = { command = "quillvane", args = ["mcp"] }\n' },
    { name: "same value, lines reordered", text: '[mcp_servers.quillvane]\nargs = ["mcp"]\ncommand = "quillvane"\n' },
  ];
  for (const c of changed) assert.deepStrictEqual(follow(c.text, "/opt/q"), { kind: "changed" }, c.name);
  assert.deepStrictEqual(follow("model = \n", "/opt/q"), { kind: "unusable", reason: parseError("model = \n") });
});
