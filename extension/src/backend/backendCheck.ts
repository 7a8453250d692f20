// Checks that a backend program starts and speaks MCP: `PROGRAM mcp`, one
// initialize request, one answer. Run when the user picks or installs the
// program and before the loud registration pass writes it into clients' files;
// never at activation, since it starts a process.
import { spawn } from "child_process";
import { batchFileRefusal, isBatchFile } from "./core/batchFile";
import { initializeRequest, readInitializeAnswer } from "./core/mcpHandshake";

export type BackendCheck = { ok: true; name: string; version: string } | { ok: false; reason: string };

// A program that answers later than this will not please an AI client either.
export const answerLimitMs = 10_000;
// Time to leave once its input is closed: an MCP server ends on its own then.
const closeGraceMs = 2000;
// The lines of standard error that a failure names, and the bytes kept of
// each stream: enough for the answer and for a traceback's end.
const stderrLines = 5;
const keptBytes = 1024 * 1024;

export function checkBackend(program: string, limitMs = answerLimitMs): Promise<BackendCheck> {
  if (isBatchFile(program)) return Promise.resolve({ ok: false, reason: batchFileRefusal(program) });
  return new Promise((resolve) => {
    let stdout = "";
    let stderr = "";
    let settled: BackendCheck | undefined;
    const child = spawn(program, ["mcp"], { stdio: ["pipe", "pipe", "pipe"], windowsHide: true });

    // The first outcome counts; the program is then asked to leave, and made to
    // if it stays.
    const settle = (outcome: BackendCheck) => {
      if (settled) return;
      settled = outcome;
      clearTimeout(limit);
      resolve(outcome);
      if (child.exitCode === null && child.signalCode === null) {
        child.stdin.end();
        const kill = setTimeout(() => child.kill(), closeGraceMs);
        child.once("exit", () => clearTimeout(kill));
      }
    };
    const limit = setTimeout(
      () => settle({ ok: false, reason: `gave no answer within ${limitMs / 1000} seconds` }),
      limitMs,
    );

    child.on("error", (error) => settle({ ok: false, reason: `could not start: ${error.message}` }));
    // A program that has gone by the time we write gets EPIPE; its exit says why.
    child.stdin.on("error", () => undefined);
    child.stdout.setEncoding("utf8").on("data", (chunk: string) => {
      if (stdout.length < keptBytes) stdout += chunk;
      const answer = readInitializeAnswer(stdout);
      if (answer) settle(answer);
    });
    child.stderr.setEncoding("utf8").on("data", (chunk: string) => {
      stderr = (stderr + chunk).slice(-keptBytes);
    });
    child.on("close", (code, signal) => {
      const lines = stderr.trimEnd().split(/\r?\n/).slice(-stderrLines).join("\n");
      const status = code === null ? `was ended by ${String(signal)}` : `exited with status ${code}`;
      settle({ ok: false, reason: lines ? `${status}: ${lines}` : status });
    });
    child.stdin.write(initializeRequest);
  });
}
