// Reads and replaces another application's configuration file. These files
// may come from a cloned repository, so nothing but a regular file of sane
// size is read, and the file that was checked is the one replaced. The
// replacement is a transaction: the new text goes to a temporary file beside
// the target and is renamed over it, so a failed or interrupted write leaves
// the original byte for byte and no temporary file behind. Clients such as
// Claude Desktop rewrite their own file while they run, so the file is
// compared with what was read just before it is replaced or deleted.
import { randomBytes } from "crypto";
import * as fs from "fs";
import * as path from "path";

// Claude Code keeps its projects and history in its file, which grows to
// tens of megabytes.
export const maxConfigBytes = 64 * 1024 * 1024;

export interface ConfigFile {
  // The real path, links resolved: the file that is read and replaced.
  target: string;
  // The file's text, undefined when there is no file yet.
  text: string | undefined;
  // The bytes that text was read from, to see whether another program has
  // changed the file since.
  bytes: Buffer | undefined;
  // Permission bits to keep, undefined for a new file.
  mode: number | undefined;
  // What the file was when it was read, undefined for a new file.
  stamp: FileStamp | undefined;
}

// A file's size, modification time and identity (inode; on Windows the file
// index), exactly, as decimal text: another program's change alters one.
export interface FileStamp {
  size: string;
  mtime: string;
  id: string;
}

// Opens the configuration file at `file`. With `within`, the file's real path
// must lie inside that folder's real path, so a workspace's link cannot lead
// the pass to a file elsewhere. A dangling link fails: we do not create the
// file it points at. Bytes that are not UTF-8 fail rather than being replaced
// and written back; a byte-order mark is kept so that parsing rejects it.
export function openConfigFile(file: string, within?: string): ConfigFile {
  // A file that another program creates or deletes between two of our calls
  // is looked at again; a dangling link fails every time.
  for (let attempt = 1; ; attempt++) {
    try {
      return openOnce(file, within);
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code !== "ENOENT" || attempt === 3) throw error;
    }
  }
}

function openOnce(file: string, within: string | undefined): ConfigFile {
  const { target, exists } = realTarget(file);
  if (within !== undefined) {
    const relative = path.relative(fs.realpathSync(within), target);
    if (relative.startsWith("..") || path.isAbsolute(relative)) throw new Error("links outside the workspace");
  }
  if (!exists) return { target, text: undefined, bytes: undefined, mode: undefined, stamp: undefined };
  return { target, ...readRegularFile(target) };
}

// The stamp of the file at `file` now, links followed; undefined when there
// is none.
export function fileStamp(file: string): FileStamp | undefined {
  try {
    return stampOf(fs.statSync(file, { bigint: true }));
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === "ENOENT") return undefined;
    throw error;
  }
}

function stampOf(stat: fs.BigIntStats): FileStamp {
  return { size: String(stat.size), mtime: String(stat.mtimeNs), id: String(stat.ino) };
}

// A file whose bytes are not UTF-8: readable, but no text of ours.
export class NotText extends Error {
  constructor(target: string) {
    super(`read ${target}: not valid UTF-8`);
  }
}

// Another program wrote the file between our read and our replacement.
export class ChangedWhileUpdating extends Error {
  constructor() {
    super("changed while being updated");
  }
}

// The file's real path; for a file that does not exist yet, its folder's real
// path and its name.
function realTarget(file: string): { target: string; exists: boolean } {
  try {
    return { target: fs.realpathSync(file), exists: true };
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== "ENOENT" || isEntry(file)) throw error;
    return { target: path.join(fs.realpathSync(path.dirname(file)), path.basename(file)), exists: false };
  }
}

function isEntry(file: string): boolean {
  try {
    fs.lstatSync(file);
    return true;
  } catch {
    return false;
  }
}

// Never opens anything but a regular file, and checks the open handle again:
// a FIFO would block the read forever and a device like /dev/zero never ends.
// Opening without blocking and without following a last link keeps the check
// and the read on the same file. Windows has neither flag; undefined counts
// as 0 in the bitwise or.
function readRegularFile(target: string): { text: string; bytes: Buffer; mode: number; stamp: FileStamp } {
  const { bytes, mode, stamp } = readRegularBytes(target);
  let text: string;
  try {
    text = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    throw new NotText(target);
  }
  return { text, bytes, mode, stamp };
}

function readRegularBytes(target: string): { bytes: Buffer; mode: number; stamp: FileStamp } {
  if (!fs.statSync(target).isFile()) throw new Error("not a regular file");
  const flags = fs.constants.O_RDONLY | fs.constants.O_NONBLOCK | fs.constants.O_NOFOLLOW;
  const fd = fs.openSync(target, flags);
  try {
    const stat = fs.fstatSync(fd, { bigint: true });
    if (!stat.isFile()) throw new Error("not a regular file");
    if (stat.size > maxConfigBytes)
      throw new Error(`too large: ${mebibytes(Number(stat.size))}, over the ${mebibytes(maxConfigBytes)} limit`);
    return { bytes: readAtMost(fd, maxConfigBytes), mode: Number(stat.mode) & 0o7777, stamp: stampOf(stat) };
  } finally {
    fs.closeSync(fd);
  }
}

// The file may grow after fstat, so the limit is enforced on what is read.
function readAtMost(fd: number, limit: number): Buffer {
  const chunks: Buffer[] = [];
  let total = 0;
  for (;;) {
    const chunk = Buffer.alloc(64 * 1024);
    const n = fs.readSync(fd, chunk, 0, chunk.length, null);
    if (n === 0) return Buffer.concat(chunks, total);
    total += n;
    if (total > limit) throw new Error(`too large: grew past the ${mebibytes(limit)} limit while being read`);
    chunks.push(chunk.subarray(0, n));
  }
}

// Rounded up, so that a file just over the limit does not read as at it.
function mebibytes(bytes: number): string {
  return `${Math.ceil((bytes / (1024 * 1024)) * 10) / 10} MiB`;
}

// Writes `text` to the checked target through a temporary file in its own
// folder, keeping the permission bits it had. The rename replaces the entry
// at `target` itself, never what a link there would point at. A file its
// owner cannot write is refused: on POSIX the rename would replace it all the
// same, and people make a file read-only to freeze it.
export function replaceConfigFile(file: ConfigFile, text: string): void {
  if (isReadOnly(file)) throw new Error("read-only");
  const temporary = path.join(
    path.dirname(file.target),
    `.${path.basename(file.target)}.${process.pid}.${randomBytes(4).toString("hex")}.tmp`,
  );
  const fd = fs.openSync(temporary, "wx", file.mode ?? 0o666);
  try {
    try {
      fs.writeFileSync(fd, text, "utf8");
      if (file.mode !== undefined) fs.fchmodSync(fd, file.mode);
      fs.fsyncSync(fd);
    } finally {
      fs.closeSync(fd);
    }
    assertUnchanged(file);
    fs.renameSync(temporary, file.target);
  } catch (error) {
    fs.rmSync(temporary, { force: true });
    throw error;
  }
}

// A file its owner cannot write. Node reports the Windows read-only attribute
// as a mode without write bits.
export function isReadOnly(file: ConfigFile): boolean {
  return file.mode !== undefined && (file.mode & 0o200) === 0;
}

// Deletes the checked target, unless it is read-only or has changed since it
// was read.
export function deleteConfigFile(file: ConfigFile): void {
  if (isReadOnly(file)) throw new Error("read-only");
  assertUnchanged(file);
  fs.rmSync(file.target);
}

// A file that appeared, went, grew past the cap or stopped being a regular
// file has changed too.
function assertUnchanged(file: ConfigFile): void {
  let now: Buffer | undefined;
  try {
    now = readRegularBytes(file.target).bytes;
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== "ENOENT") throw new ChangedWhileUpdating();
  }
  const same = now === undefined || file.bytes === undefined ? now === file.bytes : now.equals(file.bytes);
  if (!same) throw new ChangedWhileUpdating();
}
