// Where the backend tool program is looked for, in order.
import * as path from "path";
import { homeFolder } from "../../core/homeFolder";

export interface ProbeEnvironment {
  platform: NodeJS.Platform;
  env: { [name: string]: string | undefined };
  // The user's own quillvane.binaryPath setting, whatever its type.
  configured: unknown;
}

// Probe order:
// 1. the setting quillvane.binaryPath, from the user's own settings only (a
//    value in a workspace's settings would let a repository choose the
//    program that runs), and only an absolute path: a relative one would be
//    probed against one folder and run in another. On Windows a path needs
//    its drive or server: \tools\quillvane.exe means whichever drive is
//    current;
// 2. two places under the home folder, only when there is one (an empty home
//    would make them relative to the working directory): elsewhere
//    HOME/.local/bin/quillvane and HOME/Project/research/.venv/bin/quillvane;
//    on Windows, whose home is USERPROFILE when HOME is unset, the names it
//    can start, .local\bin\quillvane.exe and the virtual environment's
//    Scripts\quillvane.exe;
// 3. /usr/local/bin/quillvane, except on Windows, where it would mean
//    \usr\local\bin on the current drive, a folder any local user can create.
// Paths are joined in the flavour of `platform`.
export function backendProbes({ platform, env, configured }: ProbeEnvironment): string[] {
  const windows = platform === "win32";
  const paths = windows ? path.win32 : path.posix;
  const probes: string[] = [];
  if (typeof configured === "string" && isFullPath(configured, platform)) probes.push(configured);
  if (windows) {
    const home = homeFolder(env);
    if (home)
      probes.push(
        paths.join(home, ".local", "bin", "quillvane.exe"),
        paths.join(home, "Project", "research", ".venv", "Scripts", "quillvane.exe"),
      );
  } else {
    const home = env.HOME;
    if (home)
      probes.push(paths.join(home, ".local/bin/quillvane"), paths.join(home, "Project/research/.venv/bin/quillvane"));
    probes.push("/usr/local/bin/quillvane");
  }
  return probes;
}

function isFullPath(file: string, platform: NodeJS.Platform): boolean {
  return platform === "win32" ? /^([A-Za-z]:[\\/]|[\\/]{2})/.test(file) : path.posix.isAbsolute(file);
}
