// What a start reads of the AI clients' files: only those that changed since
// a pass last found or wrote our entry there. Files are counted as they are
// opened at the file layer.
import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import {
  channel,
  chattr,
  fake,
  freshEditor,
  openWorkspace,
  standIn,
  standInCopy,
  tempDir,
  useStandIn,
} from "./support/editor";
import { autoConfigureAIEnvironments, openRegistrationRecord } from "../src/mcp/registration";
import { removeMCPRegistration } from "../src/mcp/removalCommand";

function setUp() {
  const home = freshEditor();
  useStandIn("mcp-handshake");
  delete process.env.USERPROFILE;
  const root = tempDir("ws");
  openWorkspace(root);
  const files = {
    cursor: path.join(home, ".cursor", "mcp.json"),
    claudeCode: path.join(home, ".claude.json"),
    workspace: path.join(root, ".vscode", "mcp.json"),
  };
  fs.mkdirSync(path.join(home, ".claude"));
  for (const file of Object.values(files)) fs.mkdirSync(path.dirname(file), { recursive: true });
  // Claude Code's file as it writes it, with history of its own.
  fs.writeFileSync(files.claudeCode, JSON.stringify({ numStartups: 3, projects: { "/src/a": { history: [] } } }));
  return { files, output: channel() };
}

// The client files opened while `run` runs, by path, in order.
async function opened(files: Record<string, string>, run: () => Promise<void>): Promise<string[]> {
  const watched = new Set(Object.values(files).map((file) => fs.realpathSync(path.dirname(file))));
  const seen: string[] = [];
  const openSync = fs.openSync;
  (fs as { openSync: typeof fs.openSync }).openSync = (file: fs.PathLike, ...rest: unknown[]) => {
    const name = String(file);
    if (watched.has(path.dirname(name)) && !name.endsWith(".tmp")) seen.push(name);
    return (openSync as (...args: unknown[]) => number)(file, ...rest);
  };
  try {
    await run();
  } finally {
    (fs as { openSync: typeof fs.openSync }).openSync = openSync;
  }
  return seen;
}

const real = (file: string) => fs.realpathSync(file);

test("a start reads only the files that changed since a pass found our entry there", async () => {
  const { files, output } = setUp();
  const start = () => autoConfigureAIEnvironments(output, true);
  await start();
  assert.strictEqual(output.lines.length, 3, output.lines.join("\n"));

  assert.deepStrictEqual(await opened(files, start), [], "nothing changed: nothing read");

  // Claude Code rewrites its file, our entry kept.
  const document = JSON.parse(fs.readFileSync(files.claudeCode, "utf8")) as { numStartups: number };
  document.numStartups++;
  fs.writeFileSync(files.claudeCode, JSON.stringify(document));
  assert.deepStrictEqual(await opened(files, start), [real(files.claudeCode)], "the changed file only");
  assert.deepStrictEqual(await opened(files, start), [], "and then not again");

  // Another file in its place: the same size and times, another identity.
  const text = fs.readFileSync(files.cursor);
  const { atime, mtime } = fs.statSync(files.cursor);
  fs.writeFileSync(`${files.cursor}.new`, text);
  fs.utimesSync(`${files.cursor}.new`, atime, mtime);
  fs.renameSync(`${files.cursor}.new`, files.cursor);
  assert.deepStrictEqual(await opened(files, start), [real(files.cursor)], "a file replaced whole");

  // A file that is gone is forgotten (the user removed our entry with it).
  fs.rmSync(files.workspace);
  const lines = output.lines.length;
  await start();
  assert.strictEqual(output.lines.length, lines);
  assert.ok(!Object.keys(openRegistrationRecord(() => undefined)?.seenFiles() ?? {}).includes(files.workspace));

  // A request reads every file there is (and writes the workspace's again); a
  // removal reads every one.
  fake.answers.message = () => undefined;
  const unique = async (run: () => Promise<void>) => [...new Set(await opened(files, run))].sort();
  assert.deepStrictEqual(await unique(() => autoConfigureAIEnvironments(output)), [
    real(files.claudeCode),
    real(files.cursor),
  ]);
  assert.strictEqual(output.lines.at(-1), `[QuillVane] Auto-registered MCP server in: ${files.workspace}`);
  const every = Object.values(files).map(real).sort();
  assert.deepStrictEqual(await unique(() => removeMCPRegistration(output)), every);
});

test("a start reads the user's files again when the program found is another", async () => {
  const { files, output } = setUp();
  await autoConfigureAIEnvironments(output, true);
  fake.settings.user["quillvane.binaryPath"] = standInCopy(path.join(tempDir("moved"), path.basename(standIn)));
  const read = await opened(files, () => autoConfigureAIEnvironments(output, true));
  assert.deepStrictEqual(
    [...new Set(read)].sort(),
    [real(files.claudeCode), real(files.cursor)].sort(),
    "not the workspace's",
  );
  assert.deepStrictEqual(output.lines.slice(3), [
    `[QuillVane] Updated MCP server in: ${files.cursor}`,
    `[QuillVane] Updated MCP server in: ${files.claudeCode}`,
  ]);
});

test("a record that cannot be kept stops the pass before it writes an entry nobody could take back", async (t) => {
  // A folder where the record should be: it cannot be read, and is left.
  let { files, output } = setUp();
  let record = openRegistrationRecord(() => undefined)?.file ?? "";
  fs.mkdirSync(record, { recursive: true });
  await autoConfigureAIEnvironments(output, true);
  assert.deepStrictEqual(output.lines, [
    `[QuillVane] Stopped registering the MCP server: could not keep its record in ${record}: not a regular file`,
  ]);
  for (const file of [files.cursor, files.workspace]) assert.ok(!fs.existsSync(file), file);
  assert.ok(fs.statSync(record).isDirectory());

  // A record that cannot be replaced: the loud pass says so.
  if (process.platform === "win32") return; // no chattr
  ({ files, output } = setUp());
  record = openRegistrationRecord(() => undefined)?.file ?? "";
  fs.mkdirSync(path.dirname(record), { recursive: true });
  fs.writeFileSync(record, '{"registrations": []}');
  if (!chattr("+i", record)) return t.skip("chattr +i is not supported on this file system");
  try {
    await autoConfigureAIEnvironments(output);
  } finally {
    chattr("-i", record);
  }
  assert.strictEqual(output.lines.length, 1, output.lines.join("\n"));
  assert.match(output.lines[0], /^\[QuillVane\] Stopped registering the MCP server: could not keep its record in /);
  assert.deepStrictEqual(
    fake.recorded.notifications.map((n) => n.kind),
    ["error"],
  );
  assert.match(fake.recorded.notifications[0].message, /^QuillVane stopped registering its MCP server: could not keep/);
  for (const file of [files.cursor, files.workspace]) assert.ok(!fs.existsSync(file), file);
  assert.deepStrictEqual(JSON.parse(fs.readFileSync(files.claudeCode, "utf8")), {
    numStartups: 3,
    projects: { "/src/a": { history: [] } },
  });
});
