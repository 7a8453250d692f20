// Reads and replaces another application's configuration file. The
// replacement is a transaction: the new text goes to a temporary file beside
// the target and is renamed over it, so a failed or interrupted write leaves
// the original byte for byte and no temporary file behind.
import { randomBytes } from "crypto";
import * as fs from "fs";
import * as path from "path";

// The file's text, or undefined when there is no entry at `file`. Bytes that
// are not UTF-8 fail here rather than being replaced and written back; a
// byte-order mark is kept so that parsing rejects it. A dangling symlink fails
// too: we do not create the file it points at.
export function readConfigFile(file: string): string | undefined {
  try {
    fs.lstatSync(file);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === "ENOENT") return undefined;
    throw error;
  }
  const bytes = fs.readFileSync(file);
  try {
    return new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    throw new Error(`read ${file}: not valid UTF-8`);
  }
}

// Writes `text` to `file` through a temporary file in the target's folder. A
// symlink is followed so that the link stays a link; an existing file keeps
// its permission bits.
export function replaceConfigFile(file: string, text: string): void {
  let target = file;
  let mode: number | undefined;
  if (fs.existsSync(file)) {
    target = fs.realpathSync(file);
    mode = fs.statSync(target).mode & 0o7777;
  }
  const temporary = path.join(
    path.dirname(target),
    `.${path.basename(target)}.${process.pid}.${randomBytes(4).toString("hex")}.tmp`,
  );
  const fd = fs.openSync(temporary, "wx", mode ?? 0o666);
  try {
    try {
      fs.writeFileSync(fd, text, "utf8");
      if (mode !== undefined) fs.fchmodSync(fd, mode);
      fs.fsyncSync(fd);
    } finally {
      fs.closeSync(fd);
    }
    fs.renameSync(temporary, target);
  } catch (error) {
    fs.rmSync(temporary, { force: true });
    throw error;
  }
}
