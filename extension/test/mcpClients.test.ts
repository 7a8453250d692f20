// Every AI client's file the registration pass may write, each with a file of
// the shape the client itself writes, through the real pass on real files.
// Runs on Windows Node too, where the home folder is USERPROFILE.
import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { parse as parseToml } from "smol-toml";
import { channel, fake, ownStateOnly, standIn, standInCopy, tempDir } from "./support/editor";
import { autoConfigureAIEnvironments } from "../src/mcp/registration";
import { Client, clientPlaces, clients, commandFor, Places } from "./support/clients";

// A home folder that Windows names in USERPROFILE (HOME unset there) and
// other systems in HOME, Claude Desktop's APPDATA folder apart from it, a
// workspace, and the folder holding every extension's global storage.
function setUp(): { places: Places; output: ReturnType<typeof channel> } {
  return { places: clientPlaces(), output: channel() };
}

const programName = process.platform === "win32" ? "quillvane.exe" : "quillvane";

// Writes each client's own file, and Claude Code's folder, which says it is
// installed and is beside its file.
function installClients(places: Places): void {
  for (const client of clients) {
    const file = client.file(places);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, client.text);
  }
  fs.mkdirSync(path.join(places.home, ".claude"));
}

// TOML tables come as objects without a prototype; plain ones compare.
function parse(client: Client, text: string): Record<string, unknown> {
  return JSON.parse(client.format === "toml" ? JSON.stringify(parseToml(text)) : text) as Record<string, unknown>;
}

// The document without our entry; the servers table goes too when the pass
// made it.
function withoutOurs(client: Client, document: Record<string, unknown>): Record<string, unknown> {
  const servers = { ...(document[client.serversKey] as Record<string, unknown>) };
  delete servers.quillvane;
  return { ...document, [client.serversKey]: servers };
}

function keyOrder(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(keyOrder);
  if (value === null || typeof value !== "object") return value;
  return Object.entries(value).map(([k, v]) => [k, keyOrder(v)]);
}

test("each client's own file takes our entry in its place and shape, every other member intact", async () => {
  const { places, output } = setUp();
  for (const client of clients) {
    const file = client.file(places);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, client.text);
  }
  // Claude Code's folder, which says it is installed, is beside its file.
  fs.mkdirSync(path.join(places.home, ".claude"));

  await autoConfigureAIEnvironments(output);
  assert.deepStrictEqual(
    output.lines,
    clients.map((c) => `[QuillVane] Auto-registered MCP server in: ${c.file(places)}`),
  );
  for (const client of clients) {
    const before = parse(client, client.text);
    const text = fs.readFileSync(client.file(places), "utf8");
    const after = parse(client, text);
    assert.deepStrictEqual(
      (after[client.serversKey] as Record<string, unknown>).quillvane,
      client.entry(commandFor(client)),
      client.name,
    );
    assert.deepStrictEqual(withoutOurs(client, after), before, `${client.name}: every other member kept`);
    if (client.format === "json") {
      assert.deepStrictEqual(keyOrder(withoutOurs(client, after)), keyOrder(before), `${client.name}: order kept`);
      assert.deepStrictEqual(Object.keys(after[client.serversKey] as object).pop(), "quillvane", client.name);
    } else {
      assert.ok(text.startsWith(client.text), `${client.name}: every earlier byte kept`);
    }
  }
  assert.deepStrictEqual(fake.recorded.notifications[0].message.match(/\((\d+) locations\)/)?.[1], "11");
});

test("a file with our entry in it, whatever its command, is left byte for byte", async () => {
  const { places, output } = setUp();
  fs.mkdirSync(path.join(places.home, ".claude"));
  for (const client of clients) {
    const file = client.file(places);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    const text =
      client.format === "toml"
        ? '[mcp_servers.quillvane]\ncommand = "/opt/q/bin/quillvane"\n'
        : JSON.stringify({ [client.serversKey]: { quillvane: { command: "/opt/q/bin/quillvane" } } });
    fs.writeFileSync(file, text);
  }
  const before = clients.map((c) => fs.readFileSync(c.file(places)));
  await autoConfigureAIEnvironments(output);
  assert.deepStrictEqual(
    clients.map((c) => fs.readFileSync(c.file(places))),
    before,
  );
  assert.deepStrictEqual(output.lines, []);
});

test("a client whose folder is absent is skipped without a word, its folder never made", async () => {
  const { places, output } = setUp();
  // Claude Code's file would sit in the home folder, which exists: only its
  // own .claude folder says it is installed.
  await autoConfigureAIEnvironments(output, true);
  assert.deepStrictEqual(output.lines, []);
  for (const client of clients) assert.ok(!fs.existsSync(client.file(places)), client.name);
  assert.deepStrictEqual(fs.readdirSync(places.home), ownStateOnly(), "only our own state folder, left empty");
  assert.deepStrictEqual(fs.readdirSync(places.root), []);
  assert.deepStrictEqual(fs.readdirSync(places.storage), []);
});

test("a new file for each client holds only our entry", async () => {
  const { places, output } = setUp();
  fs.mkdirSync(path.join(places.home, ".claude"));
  for (const client of clients) fs.mkdirSync(path.dirname(client.file(places)), { recursive: true });
  await autoConfigureAIEnvironments(output, true);
  for (const client of clients) {
    const text = fs.readFileSync(client.file(places), "utf8");
    const entry = client.entry(commandFor(client));
    assert.deepStrictEqual(parse(client, text), { [client.serversKey]: { quillvane: entry } }, client.name);
    // A Windows path stands in a literal string, its backslashes as they are.
    const command = process.platform === "win32" ? `'${standIn}'` : JSON.stringify(standIn);
    if (client.format === "toml")
      assert.strictEqual(text, `[mcp_servers.quillvane]\ncommand = ${command}\nargs = ["mcp"]\n`);
  }
});

test("CLAUDE_CONFIG_DIR and CODEX_HOME move Claude Code's and Codex's files", async () => {
  const { places, output } = setUp();
  const claude = tempDir("claude-config");
  const codex = tempDir("codex-home");
  process.env.CLAUDE_CONFIG_DIR = claude;
  process.env.CODEX_HOME = codex;
  // The default places exist too, and stay untouched.
  fs.mkdirSync(path.join(places.home, ".claude"));
  fs.mkdirSync(path.join(places.home, ".codex"));
  try {
    await autoConfigureAIEnvironments(output, true);
  } finally {
    delete process.env.CLAUDE_CONFIG_DIR;
    delete process.env.CODEX_HOME;
  }
  assert.deepStrictEqual(output.lines, [
    `[QuillVane] Auto-registered MCP server in: ${path.join(claude, ".claude.json")}`,
    `[QuillVane] Auto-registered MCP server in: ${path.join(codex, "config.toml")}`,
  ]);
  assert.deepStrictEqual(fs.readdirSync(path.join(places.home, ".codex")), []);
  assert.ok(!fs.existsSync(path.join(places.home, ".claude.json")));
});

test("a program path with blanks, letters beyond ASCII, backslashes or quotes reads back exactly from every file", async () => {
  // Windows paths hold backslashes already, and no file name there holds a quote.
  const folders = [
    path.join("Program Files", "Ana María", "日本語 ツール"),
    ...(process.platform === "win32" ? [] : ["back\\slash", `it's "quoted" \\ too`, "tab\there"]),
  ];
  for (const folder of folders) {
    const { places, output } = setUp();
    installClients(places);
    const program = standInCopy(path.join(tempDir("odd"), folder, programName));
    fake.settings.user["quillvane.binaryPath"] = program;
    await autoConfigureAIEnvironments(output);
    assert.deepStrictEqual(fake.recorded.notifications[0].message.match(/\((\d+) locations\)/)?.[1], "11", folder);
    for (const client of clients) {
      const after = parse(client, fs.readFileSync(client.file(places), "utf8"));
      assert.deepStrictEqual(
        (after[client.serversKey] as Record<string, unknown>).quillvane,
        client.entry(commandFor(client, program)),
        `${client.name}, ${folder}`,
      );
    }
  }
});

test("when the program moves, each user's entry follows in its place; the workspace's keep the bare name", async () => {
  const { places, output } = setUp();
  installClients(places);
  const before = standInCopy(path.join(tempDir("before"), programName));
  fake.settings.user["quillvane.binaryPath"] = before;
  await autoConfigureAIEnvironments(output, true);
  const written = clients.map((client) => fs.readFileSync(client.file(places), "utf8"));

  const moved = standInCopy(path.join(tempDir("moved"), programName));
  fake.settings.user["quillvane.binaryPath"] = moved;
  output.lines = [];
  await autoConfigureAIEnvironments(output, true);
  const users = clients.filter((client) => !client.workspace);
  assert.deepStrictEqual(
    output.lines,
    users.map((c) => `[QuillVane] Updated MCP server in: ${c.file(places)}`),
  );
  clients.forEach((client, i) => {
    const text = fs.readFileSync(client.file(places), "utf8");
    if (client.workspace) {
      assert.strictEqual(text, written[i], `${client.name}: untouched`);
      return;
    }
    const after = parse(client, text);
    const earlier = parse(client, written[i]);
    assert.deepStrictEqual(
      (after[client.serversKey] as Record<string, unknown>).quillvane,
      client.entry(moved),
      client.name,
    );
    assert.deepStrictEqual(withoutOurs(client, after), withoutOurs(client, earlier), `${client.name}: the rest kept`);
    if (client.format === "json") {
      const keys = (document: Record<string, unknown>) => [
        Object.keys(document),
        Object.keys(document[client.serversKey] as object),
      ];
      assert.deepStrictEqual(keys(after), keys(earlier), `${client.name}: every member in its place`);
    } else {
      // Only the command line of our table changes, every other byte stays.
      const lines = text.split("\n");
      const earlierLines = written[i].split("\n");
      const differing = lines.flatMap((line, n) => (line === earlierLines[n] ? [] : [n]));
      assert.strictEqual(lines.length, earlierLines.length, client.name);
      assert.deepStrictEqual(differing.length, 1, client.name);
      assert.deepStrictEqual(lines[differing[0] - 1], "[mcp_servers.quillvane]", client.name);
      assert.match(lines[differing[0]], /^command = /, client.name);
    }
  });

  // Once followed, a pass finds nothing to do.
  output.lines = [];
  await autoConfigureAIEnvironments(output, true);
  assert.deepStrictEqual(output.lines, []);
});
