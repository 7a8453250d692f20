// Where the backend tool program is looked for, in order, before PATH.
import * as path from "path";
import { homeFolder } from "../../core/homeFolder";

export interface ProbeEnvironment {
  platform: NodeJS.Platform;
  env: { [name: string]: string | undefined };
  // The user's own quillvane.binaryPath setting, whatever its type.
  configured: unknown;
  // The names in a folder; empty when it cannot be listed.
  listFolder: (folder: string) => string[];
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
//    \usr\local\bin on the current drive, a folder any local user can create;
// 4. where Python's installers put console scripts, which programs started
//    from the desktop often do not have on PATH: the folders uv, XDG and pipx
//    are told to use (each when set and absolute); on Windows pip's per-user
//    Scripts folders under APPDATA and LOCALAPPDATA, on macOS pip's per-user
//    bin folders and Homebrew's, newest Python first.
// Paths are joined in the flavour of `platform`.
export function backendProbes({ platform, env, configured, listFolder }: ProbeEnvironment): string[] {
  const windows = platform === "win32";
  const paths = windows ? path.win32 : path.posix;
  const program = windows ? "quillvane.exe" : "quillvane";
  const isFull = (file: string | undefined): file is string => file !== undefined && isFullPath(file, platform);
  const probes: string[] = [];
  if (typeof configured === "string" && isFull(configured)) probes.push(configured);
  if (windows) {
    const home = homeFolder(env);
    if (home)
      probes.push(
        paths.join(home, ".local", "bin", program),
        paths.join(home, "Project", "research", ".venv", "Scripts", program),
      );
  } else {
    const home = env.HOME;
    if (home)
      probes.push(paths.join(home, ".local/bin/quillvane"), paths.join(home, "Project/research/.venv/bin/quillvane"));
    probes.push("/usr/local/bin/quillvane");
  }

  const installerFolders = [env.UV_TOOL_BIN_DIR, env.XDG_BIN_HOME, env.PIPX_BIN_DIR].filter(isFull);
  if (windows) {
    const parents = [
      isFull(env.APPDATA) ? paths.join(env.APPDATA, "Python") : undefined,
      isFull(env.LOCALAPPDATA) ? paths.join(env.LOCALAPPDATA, "Programs", "Python") : undefined,
    ];
    const found = parents.flatMap((parent, rank) =>
      parent ? pythonFolders(paths, parent, /^python3(\d+)/i, listFolder).map((f) => ({ ...f, rank })) : [],
    );
    // Newest first; at one version APPDATA's (rank 0) first.
    found.sort((a, b) => b.minor - a.minor || a.rank - b.rank);
    installerFolders.push(...found.map((f) => paths.join(f.folder, "Scripts")));
  } else if (platform === "darwin") {
    const home = env.HOME;
    if (home) {
      const found = pythonFolders(paths, paths.join(home, "Library", "Python"), /^3\.(\d+)$/, listFolder);
      found.sort((a, b) => b.minor - a.minor);
      installerFolders.push(...found.map((f) => paths.join(f.folder, "bin")));
    }
    installerFolders.push("/opt/homebrew/bin");
  }
  probes.push(...installerFolders.map((folder) => paths.join(folder, program)));
  return probes;
}

// The folders in `parent` whose names match `pattern`, with the Python minor
// version its first group holds.
function pythonFolders(
  paths: path.PlatformPath,
  parent: string,
  pattern: RegExp,
  listFolder: (folder: string) => string[],
): { folder: string; minor: number }[] {
  return listFolder(parent).flatMap((name) => {
    const match = pattern.exec(name);
    return match ? [{ folder: paths.join(parent, name), minor: Number(match[1]) }] : [];
  });
}

function isFullPath(file: string, platform: NodeJS.Platform): boolean {
  return platform === "win32" ? /^([A-Za-z]:[\\/]|[\\/]{2})/.test(file) : path.posix.isAbsolute(file);
}
