import * as assert from "assert";
import { test } from "node:test";
import type { Registration } from "../src/mcp/core/recordContents";
import { findRecorded, recordedEntries, registrationState } from "../src/mcp/core/registrationState";

const program = "/home/ana/.local/bin/quillvane";
const old = "/opt/old/bin/quillvane";
const json = { format: "json" as const, serversKey: "mcpServers", entry: { command: program, args: ["mcp"] } };
const toml = { ...json, format: "toml" as const, serversKey: "mcp_servers" };
const jsonFile = (value: unknown) =>
  JSON.stringify({ theme: "dark", mcpServers: { files: {}, quillvane: value } }, null, 2);
const tomlFile = (command: string) =>
  `model = "o3"\n\n[mcp_servers.quillvane]\ncommand = "${command}"\nargs = ["mcp"]\n`;
const recorded = (value: unknown, more: Partial<Registration> = {}): Registration => ({
  file: "/f",
  format: "json",
  serversKey: "mcpServers",
  name: "quillvane",
  value,
  createdFile: false,
  createdServers: false,
  ...more,
});
const ours = { command: program, args: ["mcp"] };
const oursBefore = { command: old, args: ["mcp"] };
const writable = (text: string | undefined) => ({ text, readOnly: false });

test("the state of a client's file, from its text and our record", () => {
  const cases: {
    name: string;
    candidate?: typeof json | typeof toml;
    read: Parameters<typeof registrationState>[1];
    record?: Registration;
    want: string;
  }[] = [
    { name: "our entry as written today", read: writable(jsonFile(ours)), record: recorded(ours), want: "Registered" },
    {
      name: "our entry, its members in another order",
      read: writable(jsonFile({ args: ["mcp"], command: program })),
      record: recorded(ours),
      want: "Registered",
    },
    {
      name: "our entry naming an earlier program",
      read: writable(jsonFile(oursBefore)),
      record: recorded(oursBefore),
      want: "Registered (outdated)",
    },
    {
      name: "our entry by the bare name of earlier versions",
      read: writable(jsonFile({ command: "quillvane", args: ["mcp"] })),
      record: recorded({ command: "quillvane", args: ["mcp"] }),
      want: "Registered (outdated)",
    },
    {
      name: "an entry of the user's, with no record",
      read: writable(jsonFile({ command: "uvx", args: ["quillvane-ai", "mcp"] })),
      want: "Registered by you",
    },
    {
      name: "an entry like ours that we did not write",
      read: writable(jsonFile(ours)),
      want: "Registered by you",
    },
    {
      name: "our entry, changed by the user since",
      read: writable(jsonFile({ command: program, args: ["mcp", "--verbose"] })),
      record: recorded(ours),
      want: "Registered by you",
    },
    {
      name: "an entry the user put back after removing ours",
      read: writable(jsonFile(ours)),
      record: recorded(ours, { removedByUser: true }),
      want: "Registered by you",
    },
    {
      name: "an empty object counts as an entry, as for the pass",
      read: writable(jsonFile({})),
      want: "Registered by you",
    },
    {
      name: "removed, and the removal recorded by a start-up pass",
      read: writable(jsonFile(null)),
      record: recorded(ours, { removedByUser: true }),
      want: "Removed by you",
    },
    {
      name: "removed, before a start-up pass has seen it",
      read: writable('{"mcpServers": {}}'),
      record: recorded(ours),
      want: "Not registered",
    },
    { name: "no entry", read: writable('{"mcpServers": {"files": {}}}'), want: "Not registered" },
    { name: "no file yet", read: writable(undefined), want: "Not registered" },
    {
      name: "a file that cannot be read",
      read: { reason: "EACCES: permission denied, open '/f'" },
      want: "Skipped: EACCES: permission denied, open '/f'",
    },
    {
      name: "a file outside the workspace",
      read: { reason: "links outside the workspace" },
      want: "Skipped: links outside the workspace",
    },
    {
      name: "not JSON",
      read: writable('{"mcpServers": {}, // mine\n}'),
      want: `Skipped: ${jsonError('{"mcpServers": {}, // mine\n}')}`,
    },
    { name: "not an object", read: writable("[]"), want: "Skipped: the document is not a JSON object" },
    {
      name: "servers not an object",
      read: writable('{"mcpServers": [1]}'),
      want: 'Skipped: "mcpServers" is not a JSON object',
    },
    { name: "read-only, the entry to be added", read: { text: "{}", readOnly: true }, want: "Skipped: read-only" },
    {
      name: "read-only, our entry in it",
      read: { text: jsonFile(ours), readOnly: true },
      record: recorded(ours),
      want: "Registered",
    },
    {
      name: "read-only, the removal recorded",
      read: { text: "{}", readOnly: true },
      record: recorded(ours, { removedByUser: true }),
      want: "Removed by you",
    },
    {
      name: "Codex: our table",
      candidate: toml,
      read: writable(tomlFile(program)),
      record: recorded(ours, { serversKey: "mcp_servers" }),
      want: "Registered",
    },
    {
      name: "Codex: our table naming an earlier program",
      candidate: toml,
      read: writable(tomlFile(old)),
      record: recorded(oursBefore, { serversKey: "mcp_servers" }),
      want: "Registered (outdated)",
    },
    {
      name: "Codex: a table of the user's",
      candidate: toml,
      read: writable(tomlFile("uvx")),
      want: "Registered by you",
    },
    {
      name: "Codex: not TOML",
      candidate: toml,
      read: writable("[mcp_servers\n"),
      want: "Skipped: ",
    },
  ];
  for (const c of cases) {
    const state = registrationState(c.candidate ?? json, c.read, c.record);
    if (c.want === "Skipped: ") assert.match(state, /^Skipped: \S/, c.name);
    else assert.strictEqual(state, c.want, c.name);
  }
});

test("the record: its entries, none when it is not a whole record; found by file, letter case aside on Windows", () => {
  const entry = recorded(ours, { file: "C:\\Users\\Ana\\.cursor\\mcp.json" });
  const text = JSON.stringify({ registrations: [entry] });
  assert.deepStrictEqual(recordedEntries(text), [entry]);
  for (const bad of [
    undefined,
    "",
    "{",
    "[]",
    '{"registrations": {}}',
    JSON.stringify({ registrations: [entry, { file: 1 }] }),
  ]) {
    assert.deepStrictEqual(recordedEntries(bad), [], String(bad));
  }
  const entries = recordedEntries(text);
  assert.strictEqual(findRecorded(entries, "c:\\users\\ana\\.cursor\\MCP.json", "mcpServers", "win32"), entries[0]);
  assert.strictEqual(findRecorded(entries, "c:\\users\\ana\\.cursor\\MCP.json", "mcpServers", "linux"), undefined);
  assert.strictEqual(findRecorded(entries, entry.file, "servers", "win32"), undefined);
});

function jsonError(text: string): string {
  try {
    JSON.parse(text);
  } catch (error) {
    return (error as Error).message;
  }
  return "";
}
