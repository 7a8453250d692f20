// Starts the backend tool and collects what it prints. One helper for every
// run: an argument vector, never a shell, and a result instead of a throw.
import { execFile } from "child_process";
import * as fs from "fs";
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

export function runTool(program: string, args: readonly string[], options: RunOptions = {}): Promise<ToolResult> {
  return new Promise((resolve) => {
    const resolved = resolveProgram(program);
    if (resolved === undefined) {
      resolve({ stdout: "", stderr: "", status: null, error: new Error(`spawn ${program}: not found on PATH`) });
      return;
    }
    try {
      // An explicit maxBuffer of undefined would lift Node's default cap, so
      // the key is only present when a cap is given.
      const cap = options.maxBuffer === undefined ? {} : { maxBuffer: options.maxBuffer };
      execFile(
        resolved,
        args,
        { cwd: options.cwd, encoding: "utf8", windowsHide: true, ...cap },
        (error, stdout, stderr) => {
          const status = error ? (typeof error.code === "number" ? error.code : null) : 0;
          resolve({ stdout, stderr, status, error: error ?? undefined });
        },
      );
    } catch (error) {
      // execFile throws at once for arguments it cannot pass (a NUL byte).
      resolve({ stdout: "", stderr: "", status: null, error: error as Error });
    }
  });
}

// A bare name is looked up here rather than by the process launcher, whose
// search on Windows starts in the working directory: the workspace root.
function resolveProgram(program: string): string | undefined {
  if (!isBareName(program, process.platform)) return program;
  return findOnSearchPath(program, { platform: process.platform, PATH: process.env.PATH ?? "", isExecutable });
}

function isExecutable(candidate: string): boolean {
  try {
    if (!fs.statSync(candidate).isFile()) return false;
    if (process.platform !== "win32") fs.accessSync(candidate, fs.constants.X_OK);
    return true;
  } catch {
    return false;
  }
}
