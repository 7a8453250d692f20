import * as assert from "assert";
import { execFile, spawn } from "child_process";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { standIn, tempDir } from "./support/editor";

function run(args: string[], env: Record<string, string | undefined>): Promise<{ stdout: string; stderr: string; code: number }> {
  const clean = { ...process.env, QUILLVANE_STANDIN_SCENARIO: undefined, QUILLVANE_STANDIN_SCENARIO_FILE: undefined, QUILLVANE_STANDIN_LOG: undefined };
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
    { env: { QUILLVANE_STANDIN_SCENARIO_FILE: file, QUILLVANE_STANDIN_SCENARIO: "info-vram-only" }, code: 0, stdout: /^VRAM: 4096 MiB\n$/ },
    { env: { QUILLVANE_STANDIN_SCENARIO: "slice-none" }, code: 0, stdout: /^Device: NVIDIA/m },
    { env: { QUILLVANE_STANDIN_SCENARIO: "no-such-scenario" }, code: 64, stdout: /^$/ },
  ];
  for (const c of cases) {
    const result = await run(["info"], c.env);
    assert.strictEqual(result.code, c.code, JSON.stringify(c.env));
    assert.match(result.stdout, c.stdout, JSON.stringify(c.env));
  }
});

test("stand-in: logs each call; mcp idles until its input closes, proxy until a signal", async () => {
  const log = path.join(tempDir("log"), "calls.jsonl");
  const env = { ...process.env, QUILLVANE_STANDIN_LOG: log, QUILLVANE_STANDIN_SCENARIO: undefined };
  const cwd = tempDir("cwd");

  const mcp = spawn(standIn, ["mcp"], { env, cwd, stdio: ["pipe", "pipe", "pipe"] });
  const proxy = spawn(standIn, ["proxy", "--port", "8000"], { env, cwd, stdio: ["ignore", "pipe", "pipe"] });
  let proxySaid = "";
  proxy.stdout.on("data", (chunk: Buffer) => (proxySaid += chunk.toString()));
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.strictEqual(mcp.exitCode, null, "mcp still running");
  assert.strictEqual(proxy.exitCode, null, "proxy still running");
  const mcpExit = new Promise((resolve) => mcp.on("exit", resolve));
  const proxyExit = new Promise((resolve) => proxy.on("exit", resolve));
  mcp.stdin.end();
  proxy.kill("SIGINT");
  assert.deepStrictEqual(await Promise.all([mcpExit, proxyExit]), [0, 0]);
  assert.match(proxySaid, /not listening/);
  const calls = fs.readFileSync(log, "utf8").trim().split("\n").map((l) => JSON.parse(l) as { argv: string[]; cwd: string }).sort((a, b) => a.argv[0].localeCompare(b.argv[0]));
  assert.deepStrictEqual(calls, [
    { argv: ["mcp"], cwd },
    { argv: ["proxy", "--port", "8000"], cwd },
  ]);
});
