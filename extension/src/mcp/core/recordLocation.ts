// Where the record of the MCP entries we wrote is kept: one file per user,
// outside every editor's folders, so that each editor on the machine and the
// uninstall script, which runs without the editor, find the same record.
import * as path from "path";
import { homeFolder } from "../../core/homeFolder";

export interface RecordEnvironment {
  platform: NodeJS.Platform;
  env: { [name: string]: string | undefined };
}

// Windows: %LOCALAPPDATA%\QuillVane; macOS: ~/Library/Application Support/
// QuillVane; elsewhere the XDG state folder, $XDG_STATE_HOME/quillvane or
// ~/.local/state/quillvane (a relative XDG_STATE_HOME is ignored, as the XDG
// rules say). Undefined where there is no such place.
export function registrationRecordPath({ platform, env }: RecordEnvironment): string | undefined {
  const name = "mcp-registrations.json";
  if (platform === "win32") {
    return env.LOCALAPPDATA ? path.win32.join(env.LOCALAPPDATA, "QuillVane", name) : undefined;
  }
  const home = homeFolder(env);
  if (platform === "darwin") {
    return home ? path.posix.join(home, "Library", "Application Support", "QuillVane", name) : undefined;
  }
  const stateHome = env.XDG_STATE_HOME && path.posix.isAbsolute(env.XDG_STATE_HOME) ? env.XDG_STATE_HOME : undefined;
  const state = stateHome ?? (home ? path.posix.join(home, ".local", "state") : undefined);
  return state === undefined ? undefined : path.posix.join(state, "quillvane", name);
}

// The lock that lets one pass or removal at a time change the record and the
// files it lists, beside the record.
export function registrationLockPath(recordFile: string): string {
  return recordFile.replace(/\.json$/, ".lock");
}
