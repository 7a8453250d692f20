// Starts the backend tool and collects what it prints. One helper for every
// run: an argument vector, never a shell, and a result instead of a throw.
import { execFile } from "child_process";
import * as fs from "fs";
import { batchFileRefusal, isBatchFile } from "./core/batchFile";
import { findOnSearchPath, isBareName } from "./core/searchPath";

export interface ToolResult {
  stdout: string;
  stderr: string;
  // The exit status; null when the tool did not start or was killed.
  status: number | null;
  // Set when the run failed: not started, a non-zero exit, a signal, or
  // output beyond the cap.
  error?: Error;
}

export interface RunOptions {
  cwd?: string;
  // Bytes per captured stream; the runner's own default when not given.
  maxBuffer?: number;
}

// How long to wait, once the tool has exited, for its output to end. A
// background process it started (a model server, say) may hold the pipes
// open for as long as it lives; the run then finishes with what was read.
// The run itself has no time limit.
const outputGraceMs = 2000;

export function runTool(program: string, args: readonly string[], options: RunOptions = {}): Promise<ToolResult> {
  return new Promise((resolve) => {
    const fail = (error: Error) => resolve({ stdout: "", stderr: "", status: null, error });
    // Node 16 cuts such an argument at the NUL instead of refusing it, so the
    // tool would get a different argument than the one meant.
    const withNul = [program, ...args].find((value) => value.includes("\0"));
    if (withNul !== undefined) {
      fail(
        new Error(
          `spawn ${program}: ${withNul === program ? "program path" : "argument"} ${JSON.stringify(withNul)} holds a NUL character`,
        ),
      );
      return;
    }
    const resolved = resolveProgram(program);
    if (resolved === undefined) {
      fail(new Error(`spawn ${program}: not found on PATH`));
      return;
    }
    if (isBatchFile(resolved)) {
      fail(new Error(batchFileRefusal(resolved)));
      return;
    }
    try {
      // An explicit maxBuffer of undefined would lift Node's default cap, so
      // the key is only present when a cap is given.
      const cap = options.maxBuffer === undefined ? {} : { maxBuffer: options.maxBuffer };
      let grace: NodeJS.Timeout | undefined;
      const child = execFile(
        resolved,
        args,
        { cwd: options.cwd, encoding: "utf8", windowsHide: true, ...cap },
        (error, stdout, stderr) => {
          clearTimeout(grace);
          const status = error ? (typeof error.code === "number" ? error.code : null) : 0;
          resolve({ stdout, stderr, status, error: error ?? undefined });
        },
      );
      child.once("exit", () => {
        grace = setTimeout(() => {
          child.stdout?.destroy();
          child.stderr?.destroy();
        }, outputGraceMs);
      });
    } catch (error) {
      // Node throws some start failures (EINVAL, say) instead of passing
      // them to the callback.
      fail(error as Error);
    }
  });
}

// A bare name is looked up here rather than by the process launcher, whose
// search on Windows starts in the working directory: the workspace root.
export function resolveProgram(program: string): string | undefined {
  if (!isBareName(program, process.platform)) return program;
  return findOnSearchPath(program, {
    platform: process.platform,
    PATH: process.env.PATH ?? "",
    PATHEXT: process.env.PATHEXT,
    isExecutable,
  });
}

// Whether `candidate` is a file that may be run.
export function isExecutable(candidate: string): boolean {
  try {
    if (!fs.statSync(candidate).isFile()) return false;
    if (process.platform !== "win32") fs.accessSync(candidate, fs.constants.X_OK);
    return true;
  } catch {
    return false;
  }
}
