// Several editor windows starting at the same moment over one home folder, as
// after the setup program installs an update or when the editor restores a
// session: each is its own process running the built extension, and each
// runs the start-up pass. Whatever their order, every entry of ours must be
// one that can be taken back.
import * as assert from "assert";
import { execFile, spawnSync } from "child_process";
import * as fs from "fs";
import * as os from "os";
import * as path from "path";
import { test } from "node:test";
import { parse as parseToml } from "smol-toml";
import { clientPlaces, clients, Client, commandFor, Places } from "./support/clients";
import { channel, fake } from "./support/editor";
import { openRegistrationRecord } from "../src/mcp/registration";
import { removeMCPRegistration } from "../src/mcp/removalCommand";

const windowScript = path.join(__dirname, "support", "editorWindow.js");
// Wine starts each Node for Windows slowly: fewer, smaller rounds there.
const rounds = process.platform === "win32" ? [3, 2] : [2, 4, 8, 2, 4, 8, 4, 8, 4];

const anotherWindow = "[QuillVane] Not registering the MCP server now: another editor window is registering it.";

// The user's own entries, which no pass or removal may touch: one exactly as
// we would write it, one naming another program.
const usersIdentical = clients.find((c) => c.name === "Cursor, per user") as Client;
const usersOwn = clients.find((c) => c.name === "Claude Desktop") as Client;

function setUp(): Places {
  const places = clientPlaces();
  for (const client of clients) {
    const file = client.file(places);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    let text = client.text;
    if (client === usersIdentical) text = withServer(text, client.entry(commandFor(client)));
    if (client === usersOwn) text = withServer(text, { command: "/opt/mine/quillvane", args: ["serve"] });
    fs.writeFileSync(file, text);
  }
  fs.mkdirSync(path.join(places.home, ".claude"));
  return places;
}

function withServer(text: string, value: object): string {
  const document = JSON.parse(text) as { mcpServers: Record<string, unknown> };
  document.mcpServers.quillvane = value;
  return JSON.stringify(document, null, 2);
}

function startWindow(places: Places, startAt: number): Promise<string[]> {
  const storage = path.join(places.storage, "wrenfold.quillvane-ai");
  return new Promise((resolve, reject) => {
    execFile(
      process.execPath,
      [windowScript, places.root, storage, String(startAt)],
      { env: process.env, timeout: 60_000, windowsHide: true },
      (error, stdout, stderr) => {
        if (error) reject(new Error(`${error.message}\n${stderr}`));
        else resolve(JSON.parse(stdout) as string[]);
      },
    );
  });
}

// Plain objects either way: TOML tables come without a prototype.
function parse(client: Client, text: string): Record<string, unknown> {
  const document: unknown = client.format === "toml" ? JSON.parse(JSON.stringify(parseToml(text))) : JSON.parse(text);
  return document as Record<string, unknown>;
}

function servers(client: Client, file: string): Record<string, unknown> {
  return parse(client, fs.readFileSync(file, "utf8"))[client.serversKey] as Record<string, unknown>;
}

test("windows starting together: each file written once, every entry recorded and none taken for removed; all taken back", async () => {
  for (const [round, windows] of rounds.entries()) {
    const places = setUp();
    const before = new Map(clients.map((c) => [c, fs.readFileSync(c.file(places), "utf8")]));
    const startAt = Date.now() + 300 + windows * 100;
    const lines = (await Promise.all(Array.from({ length: windows }, () => startWindow(places, startAt)))).flat();
    const what = `round ${round}, ${windows} windows`;

    const ours = clients.filter((c) => c !== usersIdentical && c !== usersOwn);
    // A window that waited out another's pass (a slow machine) gives up with
    // its one line: the other window does the work.
    assert.deepStrictEqual(
      lines.filter((line) => !line.includes("Activated") && line !== anotherWindow).sort(),
      ours.map((c) => `[QuillVane] Auto-registered MCP server in: ${c.file(places)}`).sort(),
      `${what}: each file written by one window only, none skipped`,
    );
    const record = openRegistrationRecord(() => undefined)?.list() ?? [];
    for (const client of ours) {
      const file = fs.realpathSync(client.file(places));
      assert.deepStrictEqual(
        servers(client, file).quillvane,
        client.entry(commandFor(client)),
        `${what}: ${client.name}`,
      );
      const entry = record.filter((r) => r.file === file && r.serversKey === client.serversKey);
      assert.strictEqual(entry.length, 1, `${what}: ${client.name} recorded once`);
      assert.strictEqual(entry[0].removedByUser, undefined, `${what}: ${client.name} not taken for removed`);
    }
    for (const client of [usersIdentical, usersOwn]) {
      assert.strictEqual(fs.readFileSync(client.file(places), "utf8"), before.get(client), `${what}: ${client.name}`);
    }

    fake.reset();
    const output = channel();
    await removeMCPRegistration(output);
    assert.strictEqual(output.lines.filter((line) => line.startsWith("[QuillVane] Removed")).length, ours.length, what);
    for (const client of clients) {
      const text = fs.readFileSync(client.file(places), "utf8");
      if (client === usersIdentical || client === usersOwn) assert.strictEqual(text, before.get(client), what);
      else
        assert.deepStrictEqual(parse(client, text), parse(client, before.get(client) ?? ""), `${what}: ${client.name}`);
    }
    assert.deepStrictEqual(openRegistrationRecord(() => undefined)?.list(), [], what);
  }
});

test("a start whose lock a live window holds gives up quietly after a few seconds; one a dead window left is taken over", async () => {
  const places = setUp();
  const record = openRegistrationRecord(() => undefined)?.file ?? "";
  const lock = record.replace(/\.json$/, ".lock");
  const heldBy = (pid: number) => {
    fs.mkdirSync(lock, { recursive: true });
    fs.writeFileSync(path.join(lock, "owner.json"), JSON.stringify({ pid, host: os.hostname(), token: "test" }));
  };
  heldBy(process.pid);
  const started = Date.now();
  const waited = await startWindow(places, 0);
  assert.deepStrictEqual(waited.slice(1), [
    "[QuillVane] Not registering the MCP server now: another editor window is registering it.",
  ]);
  assert.ok(Date.now() - started >= 3000, "waited its few seconds");
  assert.ok(!fs.existsSync(record), "wrote nothing");

  // The lock of an editor that was killed while it held it.
  heldBy(Number(spawnSync(process.execPath, ["-p", "process.pid"], { encoding: "utf8" }).stdout));
  const later = await startWindow(places, 0);
  assert.ok(
    later.some((line) => line.startsWith("[QuillVane] Auto-registered")),
    later.join("\n"),
  );
  assert.ok(!fs.existsSync(lock), "released");
});
