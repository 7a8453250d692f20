// Our entries follow the program when it moves: through the real pass, the
// real record and the real removal, on real files.
import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { channel, chattr, fake, freshEditor, messages, standInCopy, tempDir, useStandIn } from "./support/editor";
import { autoConfigureAIEnvironments, openRegistrationRecord } from "../src/mcp/registration";
import { removeRegistrations } from "../src/mcp/removal";
import type { Registration } from "../src/mcp/registrationRecord";

const programName = process.platform === "win32" ? "quillvane.exe" : "quillvane";
const entry = (command: string) => ({ command, args: ["mcp"] });

// A home with Cursor's folder, no workspace, and the program in one place.
function setUp() {
  const home = freshEditor();
  useStandIn("mcp-handshake");
  delete process.env.USERPROFILE;
  fake.workspace.workspaceFolders = undefined;
  const file = path.join(home, ".cursor", "mcp.json");
  fs.mkdirSync(path.dirname(file));
  return { home, file, output: channel() };
}

// Puts the program at a new place and points the user's setting at it.
function moveProgram(): string {
  const program = standInCopy(path.join(tempDir("program"), programName));
  fake.settings.user["quillvane.binaryPath"] = program;
  return program;
}

function recorded(): Registration[] {
  return openRegistrationRecord(() => undefined)?.list() ?? [];
}

const servers = (file: string) => (JSON.parse(fs.readFileSync(file, "utf8")) as { mcpServers: object }).mcpServers;

test("the follow rule: ours and unchanged follows; changed or removed by the user stays as the user left it", async () => {
  const cases: {
    name: string;
    // What the user does to the file between the two passes.
    then?: (file: string) => void;
    // Whether the entry follows the program.
    follows: boolean;
  }[] = [
    { name: "ours, unchanged", follows: true },
    {
      name: "ours, its members reordered and the file reformatted by the user",
      then: (file) => {
        const { quillvane } = servers(file) as { quillvane: { command: string } };
        fs.writeFileSync(
          file,
          JSON.stringify({ mcpServers: { quillvane: { args: ["mcp"], command: quillvane.command } } }),
        );
      },
      follows: true,
    },
    {
      name: "arguments the user added",
      then: (file) => fs.writeFileSync(file, fs.readFileSync(file, "utf8").replace('"mcp"', '"mcp", "--verbose"')),
      follows: false,
    },
    {
      name: "a program of the user's own",
      then: (file) =>
        fs.writeFileSync(file, JSON.stringify({ mcpServers: { quillvane: entry("/opt/mine/quillvane") } })),
      follows: false,
    },
  ];
  for (const c of cases) {
    const { file, output } = setUp();
    const before = moveProgram();
    await autoConfigureAIEnvironments(output, true);
    c.then?.(file);
    const left = fs.readFileSync(file, "utf8");

    const moved = moveProgram();
    output.lines = [];
    await autoConfigureAIEnvironments(output, true);
    const [registration] = recorded();
    if (c.follows) {
      assert.deepStrictEqual(output.lines, [`[QuillVane] Updated MCP server in: ${file}`], c.name);
      assert.deepStrictEqual(servers(file), { quillvane: entry(moved) }, c.name);
      assert.deepStrictEqual(registration.value, entry(moved), `${c.name}: the record follows too`);
    } else {
      assert.deepStrictEqual(output.lines, [], c.name);
      assert.strictEqual(fs.readFileSync(file, "utf8"), left, `${c.name}: byte for byte`);
      assert.deepStrictEqual(registration.value, entry(before), `${c.name}: the record as it was`);
    }
  }
});

test("an entry the user removed stays removed when the program moves", async () => {
  const { file, output } = setUp();
  moveProgram();
  await autoConfigureAIEnvironments(output, true);
  fs.writeFileSync(file, '{"mcpServers": {}}');
  moveProgram();
  output.lines = [];
  await autoConfigureAIEnvironments(output, true);
  assert.deepStrictEqual(output.lines, []);
  assert.strictEqual(fs.readFileSync(file, "utf8"), '{"mcpServers": {}}');
  assert.deepStrictEqual(
    recorded().map((r) => r.removedByUser),
    [true],
  );
});

test("an entry we wrote by bare name before we named the program by path follows it", async () => {
  const { file, output } = setUp();
  const earlier =
    '{\n  "mcpServers": {\n    "quillvane": {\n      "command": "quillvane",\n      "args": [\n        "mcp"\n      ]\n    }\n  }\n}';
  fs.writeFileSync(file, earlier);
  openRegistrationRecord(() => undefined)?.put({
    file: fs.realpathSync(file),
    format: "json",
    serversKey: "mcpServers",
    name: "quillvane",
    value: entry("quillvane"),
    createdFile: true,
    createdServers: true,
  });
  const program = moveProgram();
  await autoConfigureAIEnvironments(output, true);
  assert.deepStrictEqual(output.lines, [`[QuillVane] Updated MCP server in: ${file}`]);
  assert.strictEqual(fs.readFileSync(file, "utf8"), earlier.replace('"quillvane",', `${JSON.stringify(program)},`));

  // Removal takes back the entry as it now stands, and the file we made.
  output.lines = [];
  const record = openRegistrationRecord(() => undefined);
  assert.ok(record);
  removeRegistrations(record, (line) => output.appendLine(line));
  assert.deepStrictEqual(output.lines, [`[QuillVane] Removed MCP server from: ${file}`]);
  assert.ok(!fs.existsSync(file));
});

test("the request counts an entry it updated among the locations it configured", async () => {
  const { file, output } = setUp();
  moveProgram();
  await autoConfigureAIEnvironments(output, true);
  const moved = moveProgram();
  output.lines = [];
  await autoConfigureAIEnvironments(output);
  assert.deepStrictEqual(output.lines, [`[QuillVane] Updated MCP server in: ${file}`]);
  assert.deepStrictEqual(messages(), [
    "🎉 QuillVane successfully configured for Claude Desktop & Cursor (1 locations)!",
  ]);
  assert.deepStrictEqual(servers(file), { quillvane: entry(moved) });
});

test("an update that cannot be written takes the record back, so removal still finds the entry", async (t) => {
  const { file, output } = setUp();
  const before = moveProgram();
  await autoConfigureAIEnvironments(output, true);
  const written = fs.readFileSync(file, "utf8");
  moveProgram();
  const folder = path.dirname(file);
  if (!chattr("+i", folder)) {
    t.skip("chattr +i is not supported here");
    return;
  }
  output.lines = [];
  try {
    await autoConfigureAIEnvironments(output, true);
  } finally {
    chattr("-i", folder);
  }
  assert.match(output.lines[0], new RegExp(`^\\[QuillVane\\] Skipping ${file}: EPERM`));
  assert.strictEqual(fs.readFileSync(file, "utf8"), written);
  assert.deepStrictEqual(
    recorded().map((r) => r.value),
    [entry(before)],
  );

  const record = openRegistrationRecord(() => undefined);
  assert.ok(record);
  output.lines = [];
  removeRegistrations(record, (line) => output.appendLine(line));
  assert.deepStrictEqual(output.lines, [`[QuillVane] Removed MCP server from: ${file}`]);
});
