// One registration pass or removal at a time per user, across every editor
// window (each its own process) and the uninstall script. The lock is a
// folder, since making one is atomic on every file system we meet; a file
// inside names its holder. A lock whose holder has died (a killed editor) is
// taken over: at once when the holder was a process on this machine that is
// gone, otherwise once the holder has stopped renewing it for `staleMs`.
// Runs in the editor and in the uninstall script, so it uses no editor API.
import { randomBytes } from "crypto";
import * as fs from "fs";
import * as os from "os";
import * as path from "path";

export interface RegistrationLock {
  // False once another process has taken the lock over (ours was judged
  // dead): the holder then stops writing.
  held(): boolean;
  release(): void;
}

interface Owner {
  pid: number;
  host: string;
  token: string;
}

const ownerFile = "owner.json";

// Waits up to `waitMs` for the lock at `lockPath`; undefined when another
// process held it all that time.
export async function acquireRegistrationLock(
  lockPath: string,
  waitMs: number,
  staleMs = 30_000,
): Promise<RegistrationLock | undefined> {
  const owner: Owner = { pid: process.pid, host: os.hostname(), token: randomBytes(8).toString("hex") };
  const deadline = Date.now() + waitMs;
  try {
    fs.mkdirSync(path.dirname(lockPath), { recursive: true });
  } catch (error) {
    throw new Error(`lock ${lockPath}: ${(error as Error).message}`, { cause: error });
  }
  for (;;) {
    if (tryToTake(lockPath, owner)) return holding(lockPath, owner, staleMs);
    if (isStale(lockPath, staleMs) && takeOver(lockPath, staleMs)) continue;
    if (Date.now() >= deadline) return undefined;
    await sleep(40 + Math.random() * 40);
  }
}

function tryToTake(lockPath: string, owner: Owner): boolean {
  try {
    fs.mkdirSync(lockPath);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === "EEXIST") return false;
    throw new Error(`lock ${lockPath}: ${(error as Error).message}`, { cause: error });
  }
  fs.writeFileSync(path.join(lockPath, ownerFile), JSON.stringify(owner));
  return true;
}

function holding(lockPath: string, owner: Owner, staleMs: number): RegistrationLock {
  const renewal = setInterval(() => {
    try {
      if (isOurs(lockPath, owner)) fs.utimesSync(lockPath, new Date(), new Date());
    } catch {
      // A renewal that fails only lets the lock look dead sooner.
    }
  }, staleMs / 3);
  renewal.unref();
  return {
    held: () => isOurs(lockPath, owner),
    release: () => {
      clearInterval(renewal);
      if (isOurs(lockPath, owner)) fs.rmSync(lockPath, { recursive: true, force: true });
    },
  };
}

function isOurs(lockPath: string, owner: Owner): boolean {
  return readOwner(lockPath)?.token === owner.token;
}

// A lock whose holder is a process of this machine that no longer runs, or
// that has not been renewed for `staleMs`. One just made, its owner not yet
// written, counts by its age alone.
function isStale(lockPath: string, staleMs: number): boolean {
  let modified: number;
  try {
    modified = fs.statSync(lockPath).mtimeMs;
  } catch {
    return false; // gone: the next try takes it
  }
  const owner = readOwner(lockPath);
  if (owner && owner.host === os.hostname() && !isRunning(owner.pid)) return true;
  return Date.now() - modified > staleMs;
}

// Only one process at a time judges and removes a dead lock, under a second
// lock of its own, so that none removes a lock another has just taken. The
// judgement is made again under it for that reason. That second lock is held
// for a moment only; one left behind goes after a few seconds.
// True when it removed the dead lock.
function takeOver(lockPath: string, staleMs: number): boolean {
  const guard = `${lockPath}.takeover`;
  try {
    fs.mkdirSync(guard);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== "EEXIST") throw error;
    try {
      if (Date.now() - fs.statSync(guard).mtimeMs > 5_000) fs.rmSync(guard, { recursive: true, force: true });
    } catch {
      // Another process removed it first.
    }
    return false;
  }
  try {
    if (!isStale(lockPath, staleMs)) return false;
    fs.rmSync(lockPath, { recursive: true, force: true });
    return true;
  } finally {
    fs.rmSync(guard, { recursive: true, force: true });
  }
}

function readOwner(lockPath: string): Owner | undefined {
  try {
    const owner = JSON.parse(fs.readFileSync(path.join(lockPath, ownerFile), "utf8")) as Partial<Owner>;
    if (typeof owner.pid === "number" && typeof owner.host === "string" && typeof owner.token === "string") {
      return owner as Owner;
    }
  } catch {
    // Not written yet, or gone.
  }
  return undefined;
}

// Signal 0 tests for a process without touching it; EPERM means it runs
// under another user. A killed editor's process that nobody has reaped (in a
// container whose first process does not reap orphans) still answers it.
function isRunning(pid: number): boolean {
  try {
    process.kill(pid, 0);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== "EPERM") return false;
  }
  return !isZombie(pid);
}

function isZombie(pid: number): boolean {
  if (process.platform !== "linux") return false;
  let stat: string;
  try {
    stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
  } catch {
    return false;
  }
  // The state follows the command's name, which is in parentheses and may hold any character.
  return /^[ZX]/.test(stat.slice(stat.lastIndexOf(")") + 2));
}

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
