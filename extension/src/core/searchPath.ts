// Finds a bare program name along the executable search path.
import * as path from "path";

export interface SearchEnvironment {
  platform: NodeJS.Platform;
  PATH: string;
  // Whether a candidate path is a file that may be run.
  isExecutable(candidate: string): boolean;
}

// Rules:
// - only absolute entries of PATH are searched, in order; an empty or relative
//   entry would mean the working directory, which is the workspace root, so a
//   repository could choose the program;
// - the working directory itself is never searched (Node's own lookup on
//   Windows searches it first);
// - on Windows the entries are ";"-separated and the name is tried with
//   ".com" and ".exe", the programs a process can be started from without a
//   shell (batch files need cmd.exe, which we never use).
export function findOnSearchPath(name: string, env: SearchEnvironment): string | undefined {
  const windows = env.platform === "win32";
  const paths = windows ? path.win32 : path.posix;
  const extensions = windows ? [".com", ".exe"] : [""];
  for (const entry of env.PATH.split(windows ? ";" : ":")) {
    // Windows allows an entry in double quotes, as cmd.exe does.
    const dir = windows ? entry.replace(/"/g, "") : entry;
    if (!paths.isAbsolute(dir)) continue;
    for (const extension of extensions) {
      const candidate = paths.join(dir, name + extension);
      if (env.isExecutable(candidate)) return candidate;
    }
  }
  return undefined;
}

// A name without any directory part, which a process launcher would search for.
export function isBareName(program: string, platform: NodeJS.Platform): boolean {
  return platform === "win32" ? !/[\\/:]/.test(program) : !program.includes("/");
}
