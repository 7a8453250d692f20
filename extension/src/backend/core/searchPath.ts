// Finds a bare program name along the executable search path.
import * as path from "path";

export interface SearchEnvironment {
  platform: NodeJS.Platform;
  PATH: string;
  // Windows only: the extensions a bare name is tried with.
  PATHEXT?: string;
  // Whether a candidate path is a file that may be run.
  isExecutable(candidate: string): boolean;
}

// What Windows itself uses when PATHEXT is unset or empty.
const defaultPathExt = ".COM;.EXE;.BAT;.CMD";

// Rules:
// - only absolute entries of PATH are searched, in order; an empty or relative
//   entry would mean the working directory, which is the workspace root, so a
//   repository could choose the program;
// - the working directory itself is never searched (Node's own lookup on
//   Windows searches it first);
// - on Windows the entries are ";"-separated and the name is tried with each
//   extension of PATHEXT in its order, in lower case, as the system's own
//   search would; a name that already ends in one of them is tried as it is.
//   Batch files are found too, so that the caller can name the file it
//   refuses instead of saying nothing was found.
export function findOnSearchPath(name: string, env: SearchEnvironment): string | undefined {
  const windows = env.platform === "win32";
  const paths = windows ? path.win32 : path.posix;
  const extensions = windows ? windowsExtensions(name, env.PATHEXT) : [""];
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

function windowsExtensions(name: string, pathExt: string | undefined): string[] {
  const extensions = (pathExt || defaultPathExt)
    .split(";")
    .map((extension) => extension.trim().toLowerCase())
    .filter((extension) => extension !== "")
    .map((extension) => (extension.startsWith(".") ? extension : `.${extension}`));
  const lowerName = name.toLowerCase();
  return extensions.some((extension) => lowerName.endsWith(extension)) ? [""] : extensions;
}

// A name without any directory part, which a process launcher would search for.
export function isBareName(program: string, platform: NodeJS.Platform): boolean {
  return platform === "win32" ? !/[\\/:]/.test(program) : !program.includes("/");
}
