// A path as a person reads it: the home folder at its start shown as "~".
// Windows paths ignore letter case, so the home matches in any case there.
import * as path from "path";

export function displayPath(file: string, home: string, platform: NodeJS.Platform): string {
  if (!home) return file;
  const paths = platform === "win32" ? path.win32 : path.posix;
  const same = (a: string, b: string) => (platform === "win32" ? a.toLowerCase() === b.toLowerCase() : a === b);
  const base = home.endsWith(paths.sep) ? home.slice(0, -1) : home;
  if (same(file, base)) return "~";
  const prefix = base + paths.sep;
  return same(file.slice(0, prefix.length), prefix) ? `~${paths.sep}${file.slice(prefix.length)}` : file;
}
