import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { checkBackend } from "../src/backend/backendCheck";
import { readInitializeAnswer } from "../src/backend/core/mcpHandshake";
import { batchFileRefusal, standIn, tempDir, withEnv } from "./support/editor";

function isRunning(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

test("the stand-in answers initialize with its name and version, and is gone afterwards", async () => {
  const log = path.join(tempDir("check"), "calls.jsonl");
  const restore = withEnv({ QUILLVANE_STANDIN_SCENARIO: undefined, QUILLVANE_STANDIN_LOG: log });
  try {
    assert.deepStrictEqual(await checkBackend(standIn), { ok: true, name: "quillvane-standin", version: "0.0.0" });
    const lines = fs
      .readFileSync(log, "utf8")
      .trim()
      .split("\n")
      .map((line) => JSON.parse(line) as unknown);
    assert.deepStrictEqual(lines, [{ argv: ["mcp"], cwd: process.cwd() }, { request: "initialize" }]);
  } finally {
    restore();
  }
});

test("a program that exits at once: its status and the end of its standard error", async () => {
  const restore = withEnv({ QUILLVANE_STANDIN_SCENARIO: "fail", QUILLVANE_STANDIN_LOG: undefined });
  try {
    assert.deepStrictEqual(await checkBackend(standIn), {
      ok: false,
      reason: "exited with status 3: quillvane: backend failure (stand-in)",
    });
  } finally {
    restore();
  }
});

test("a program that never answers: the limit, then it is ended even though it ignores its closed input", async () => {
  const log = path.join(tempDir("check"), "calls.jsonl");
  const restore = withEnv({ QUILLVANE_STANDIN_SCENARIO: "mcp-hang", QUILLVANE_STANDIN_LOG: log });
  try {
    const started = Date.now();
    assert.deepStrictEqual(await checkBackend(standIn, 1500), {
      ok: false,
      reason: "gave no answer within 1.5 seconds",
    });
    assert.ok(Date.now() - started >= 1400, "waited for the limit");
    const { pid } = fs
      .readFileSync(log, "utf8")
      .trim()
      .split("\n")
      .map((line) => JSON.parse(line) as { pid?: number })
      .find((entry) => entry.pid !== undefined) ?? { pid: undefined };
    assert.ok(pid !== undefined, "the stand-in logged its process id");
    assert.ok(isRunning(pid), "still there during the grace period");
    const deadline = Date.now() + 6000;
    while (isRunning(pid) && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 100));
    assert.ok(!isRunning(pid), "ended after the grace period");
  } finally {
    restore();
  }
});

test("programs that cannot be started", async () => {
  const folder = tempDir("check");
  const cases: { name: string; program: string; want: RegExp | string }[] = [
    { name: "missing", program: path.join(folder, "missing", "quillvane"), want: /^could not start: spawn .* ENOENT$/ },
    {
      name: "a batch file",
      program: path.join(folder, "quillvane.cmd"),
      want: batchFileRefusal(path.join(folder, "quillvane.cmd")),
    },
  ];
  if (process.platform !== "win32") {
    const plain = path.join(folder, "not-executable");
    fs.writeFileSync(plain, "#!/bin/sh\n", { mode: 0o644 });
    cases.push({ name: "not executable", program: plain, want: /^could not start: spawn .* EACCES$/ });
  }
  for (const c of cases) {
    const result = await checkBackend(c.program);
    if (result.ok) assert.fail(`${c.name}: the check passed`);
    if (typeof c.want === "string") assert.strictEqual(result.reason, c.want, c.name);
    else assert.match(result.reason, c.want, c.name);
  }
});

test("reading the answer: other lines passed over, errors and nameless answers named", () => {
  const ok = '{"jsonrpc":"2.0","id":1,"result":{"serverInfo":{"name":"quillvane","version":"2.1.0"}}}\n';
  const cases: { name: string; stdout: string; want: ReturnType<typeof readInitializeAnswer> }[] = [
    { name: "nothing yet", stdout: "", want: undefined },
    { name: "an unfinished line", stdout: ok.trimEnd(), want: undefined },
    { name: "the answer", stdout: ok, want: { ok: true, name: "quillvane", version: "2.1.0" } },
    {
      name: "after a log line, a notification and another id",
      stdout:
        'Starting server\n{"jsonrpc":"2.0","method":"notifications/message"}\n{"jsonrpc":"2.0","id":7,"result":{}}\n' +
        ok,
      want: { ok: true, name: "quillvane", version: "2.1.0" },
    },
    {
      name: "Windows line ends",
      stdout: ok.replace("\n", "\r\n"),
      want: { ok: true, name: "quillvane", version: "2.1.0" },
    },
    {
      name: "no version",
      stdout: '{"jsonrpc":"2.0","id":1,"result":{"serverInfo":{"name":"q"}}}\n',
      want: { ok: true, name: "q", version: "" },
    },
    {
      name: "an error",
      stdout: '{"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Unsupported protocol version"}}\n',
      want: { ok: false, reason: "refused initialize: Unsupported protocol version" },
    },
    {
      name: "no server name",
      stdout: '{"jsonrpc":"2.0","id":1,"result":{}}\n',
      want: { ok: false, reason: "answered initialize without naming its server" },
    },
  ];
  for (const c of cases) assert.deepStrictEqual(readInitializeAnswer(c.stdout), c.want, c.name);
});
