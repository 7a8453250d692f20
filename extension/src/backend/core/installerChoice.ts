// Which installer puts quillvane-ai on this machine, and how it is started.
import * as path from "path";
import { isBatchFile } from "./batchFile";
import { isBareName } from "./searchPath";
import { isFullPath } from "./backendProbes";

export interface InstallerEnvironment {
  platform: NodeJS.Platform;
  // The user's own quillvane.pythonPath setting, whatever its type.
  python: unknown;
  // The absolute path of a bare program name found along PATH, or of a full
  // path that names a program; undefined when there is none.
  findProgram: (program: string) => string | undefined;
}

export interface InstallCommand {
  program: string;
  args: string[];
}

// The first that applies:
// 1. uv on PATH: `uv tool install quillvane-ai`;
// 2. pipx on PATH: `pipx install quillvane-ai`;
// 3. the Python of the setting quillvane.pythonPath, from the user's own
//    settings only (a workspace's value would let a repository choose the
//    program that runs), a bare name or a full path: `-m pip install`, without
//    --user, so that a virtual environment's Python installs into it;
// 4. on Windows only, py on PATH, else python on PATH unless it is the store's
//    alias in %LOCALAPPDATA%\Microsoft\WindowsApps, which opens the store:
//    `-m pip install --user`. Elsewhere the system's Python refuses a --user
//    install ("externally managed"), so there is no such step.
// A batch file is never run: Windows would start it through cmd.exe.
export function installerChoice({ platform, python, findProgram }: InstallerEnvironment): InstallCommand | undefined {
  const find = (program: string) => {
    const found = findProgram(program);
    return found === undefined || isBatchFile(found) ? undefined : found;
  };
  const uv = find("uv");
  if (uv) return { program: uv, args: ["tool", "install", "quillvane-ai"] };
  const pipx = find("pipx");
  if (pipx) return { program: pipx, args: ["install", "quillvane-ai"] };
  if (typeof python === "string" && (isBareName(python, platform) || isFullPath(python, platform))) {
    const found = find(python);
    if (found) return { program: found, args: ["-m", "pip", "install", "quillvane-ai"] };
  }
  if (platform !== "win32") return undefined;
  const launcher = find("py") ?? notStoreAlias(find("python"));
  return launcher ? { program: launcher, args: ["-m", "pip", "install", "--user", "quillvane-ai"] } : undefined;
}

// The store's aliases live in %LOCALAPPDATA%\Microsoft\WindowsApps; the
// folder's own name tells them, with LOCALAPPDATA set or not.
function notStoreAlias(found: string | undefined): string | undefined {
  if (found === undefined) return undefined;
  return /\\microsoft\\windowsapps$/i.test(path.win32.dirname(found)) ? undefined : found;
}
