import * as assert from "assert";
import { ChildProcess, execFile, spawn } from "child_process";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { standIn, standInScript, tempDir, waitFor } from "./support/editor";

function run(
  args: string[],
  env: Record<string, string | undefined>,
): Promise<{ stdout: string; stderr: string; code: number }> {
  const clean = {
    ...process.env,
    QUILLVANE_STANDIN_SCENARIO: undefined,
    QUILLVANE_STANDIN_SCENARIO_FILE: undefined,
    QUILLVANE_STANDIN_LOG: undefined,
  };
  return new Promise((resolve) =>
    execFile(standIn, args, { env: { ...clean, ...env } }, (error, stdout, stderr) =>
      resolve({ stdout, stderr, code: error ? (error.code as number) : 0 }),
    ),
  );
}

test("stand-in: the scenario comes from the variable, else the file, else the default", async () => {
  const dir = tempDir("scenario");
  const file = path.join(dir, "scenario");
  fs.writeFileSync(file, "  fail\n");
  const cases: { env: Record<string, string>; code: number; stdout: RegExp }[] = [
    { env: {}, code: 0, stdout: /^Device: NVIDIA/m },
    { env: { QUILLVANE_STANDIN_SCENARIO_FILE: file }, code: 3, stdout: /^$/ },
    {
      env: { QUILLVANE_STANDIN_SCENARIO_FILE: file, QUILLVANE_STANDIN_SCENARIO: "info-vram-only" },
      code: 0,
      stdout: /^VRAM: 4096 MiB\n$/,
    },
    { env: { QUILLVANE_STANDIN_SCENARIO: "slice-none" }, code: 0, stdout: /^Device: NVIDIA/m },
    { env: { QUILLVANE_STANDIN_SCENARIO: "no-such-scenario" }, code: 64, stdout: /^$/ },
  ];
  for (const c of cases) {
    const result = await run(["info"], c.env);
    assert.strictEqual(result.code, c.code, JSON.stringify(c.env));
    assert.match(result.stdout, c.stdout, JSON.stringify(c.env));
  }
});

test(
  "stand-in: logs each call; proxy idles until a signal",
  { skip: process.platform === "win32" && "the proxy waits for a signal, which Windows does not have" },
  async () => {
    const log = path.join(tempDir("log"), "calls.jsonl");
    const cwd = tempDir("cwd");
    const proxy = spawn(standIn, ["proxy", "--port", "8000"], {
      env: { ...process.env, QUILLVANE_STANDIN_LOG: log, QUILLVANE_STANDIN_SCENARIO: undefined },
      cwd,
      stdio: ["ignore", "pipe", "pipe"],
    });
    const proxyExit = new Promise((resolve) => proxy.on("exit", resolve));
    let started: Error | undefined;
    proxy.on("error", (error) => (started = error));
    try {
      let proxySaid = "";
      proxy.stdout.on("data", (chunk: Buffer) => (proxySaid += chunk.toString()));
      // The proxy says its line once it is about to wait for a signal.
      await waitFor("the proxy's line", () => {
        if (started) throw started;
        return proxySaid.includes("not listening") || proxy.exitCode !== null;
      });
      assert.strictEqual(proxy.exitCode, null, "proxy still running");
      proxy.kill("SIGINT");
      assert.strictEqual(await proxyExit, 0);
      assert.match(proxySaid, /not listening/);
      assert.deepStrictEqual(readLog(log), [{ argv: ["proxy", "--port", "8000"], cwd }]);
    } finally {
      endChild(proxy);
    }
  },
);

// Ends a child a test started, whatever the test's outcome.
function endChild(child: ChildProcess): void {
  if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
}

// The MCP stdio framing is one JSON-RPC message a line, so the test speaks it
// directly; the SDK's own client drives the stand-in in the end-to-end suite.
const sdkNode = Number(process.versions.node.split(".")[0]) >= 18 || "the MCP SDK needs Node 18 or later";

test(
  "stand-in: mcp answers as an MCP server, logs its start and each request, ends when its input closes",
  { skip: sdkNode !== true && sdkNode, timeout: 60_000 },
  async () => {
    const log = path.join(tempDir("log"), "calls.jsonl");
    const cwd = tempDir("cwd");
    const mcp = spawn(standIn, ["mcp"], {
      env: { ...process.env, QUILLVANE_STANDIN_LOG: log, QUILLVANE_STANDIN_SCENARIO: undefined },
      cwd,
      stdio: ["pipe", "pipe", "inherit"],
    });
    const exit = new Promise((resolve) => mcp.on("exit", resolve));
    let started: Error | undefined;
    mcp.on("error", (error) => (started = error));
    try {
      // The few fields of the server's answers that the test reads.
      interface Answer {
        id: number;
        result: {
          protocolVersion?: string;
          capabilities?: unknown;
          tools?: { name: string; annotations: unknown }[];
          content?: unknown;
          isError?: boolean;
        };
      }
      const answers: Answer[] = [];
      let pending = "";
      mcp.stdout.setEncoding("utf8");
      mcp.stdout.on("data", (chunk: string) => {
        pending += chunk;
        for (let nl; (nl = pending.indexOf("\n")) >= 0; pending = pending.slice(nl + 1))
          answers.push(JSON.parse(pending.slice(0, nl)) as Answer);
      });
      // Gives up when the server has failed to start or has ended.
      const ask = async (id: number, method: string, params?: unknown) => {
        mcp.stdin.write(JSON.stringify({ jsonrpc: "2.0", id, method, params }) + "\n");
        await waitFor(`the answer to ${method}`, () => {
          if (started) throw started;
          if (mcp.exitCode !== null) throw new Error(`the stand-in ended with ${mcp.exitCode}`);
          return answers.some((a) => a.id === id);
        });
        const answer = answers.find((a) => a.id === id);
        assert.ok(answer);
        return answer;
      };

      const init = await ask(1, "initialize", {
        protocolVersion: "2025-06-18",
        capabilities: {},
        clientInfo: { name: "test", version: "1" },
      });
      assert.strictEqual(init.result.protocolVersion, "2025-06-18");
      assert.deepStrictEqual(init.result.capabilities, { tools: {} });
      mcp.stdin.write(JSON.stringify({ jsonrpc: "2.0", method: "notifications/initialized" }) + "\n");
      const list = await ask(2, "tools/list");
      assert.deepStrictEqual(
        list.result.tools?.map((t) => [t.name, t.annotations]),
        [["echo", { readOnlyHint: true }]],
      );
      const call = await ask(3, "tools/call", { name: "echo", arguments: { text: "ping" } });
      assert.deepStrictEqual(call.result.content, [
        { type: "text", text: `ping (quillvane stand-in ${standInScript})` },
      ]);
      const unknown = await ask(4, "tools/call", { name: "slice", arguments: {} });
      assert.strictEqual(unknown.result.isError, true);

      mcp.stdin.end();
      assert.strictEqual(await exit, 0);
      assert.deepStrictEqual(readLog(log), [
        { argv: ["mcp"], cwd },
        { request: "initialize" },
        { request: "tools/list" },
        { request: "tools/call" },
        { request: "tools/call" },
      ]);
    } finally {
      endChild(mcp);
    }
  },
);

function readLog(file: string): unknown[] {
  return fs
    .readFileSync(file, "utf8")
    .trim()
    .split("\n")
    .map((line) => JSON.parse(line) as unknown);
}
