// The lock that lets one registration pass or removal run at a time per user,
// across processes: taken, waited for, and taken over from a holder that died.
import * as assert from "assert";
import { spawn, spawnSync } from "child_process";
import { once } from "events";
import * as fs from "fs";
import * as os from "os";
import * as path from "path";
import { test } from "node:test";
import { tempDir } from "./support/editor";
import { acquireRegistrationLock } from "../src/mcp/registrationLock";

// A lock folder as another process leaves it.
function foreignLock(owner: { pid: number; host: string } | undefined, ageMs = 0): string {
  const lock = path.join(tempDir("lock"), "state", "mcp-registrations.lock");
  fs.mkdirSync(lock, { recursive: true });
  if (owner) fs.writeFileSync(path.join(lock, "owner.json"), JSON.stringify({ ...owner, token: "theirs" }));
  const then = new Date(Date.now() - ageMs);
  fs.utimesSync(lock, then, then);
  return lock;
}

// The pid of a process of this machine that has ended.
function deadPid(): number {
  const ran = spawnSync(process.execPath, ["-e", "process.stdout.write(String(process.pid))"], { encoding: "utf8" });
  return Number(ran.stdout);
}

test("one holder at a time; the next takes it once it is released", async () => {
  const lock = path.join(tempDir("lock"), "state", "mcp-registrations.lock");
  const first = await acquireRegistrationLock(lock, 0);
  assert.ok(first?.held(), "taken, its folder made");
  if (!first) return;
  assert.strictEqual(await acquireRegistrationLock(lock, 150), undefined, "held: a second waits, then gives up");
  const waiting = acquireRegistrationLock(lock, 5_000);
  setTimeout(() => first.release(), 100);
  const second = await waiting;
  assert.ok(second?.held(), "taken once released");
  if (!second) return;
  assert.ok(!first.held());
  first.release(); // no longer ours: releasing again leaves the new holder's lock
  assert.ok(second.held());
  second.release();
  assert.ok(!fs.existsSync(lock));
});

// A process of this machine that has ended but that its parent has not yet
// reaped: perl forks a child that exits at once, and reaps it only when told.
async function withZombie(use: (pid: number) => Promise<void>): Promise<void> {
  const parent = spawn(
    "perl",
    ["-e", '$|=1; my $c = fork // die; exit 0 unless $c; print "$c\\n"; <STDIN>; waitpid $c, 0'],
    {
      stdio: ["pipe", "pipe", "inherit"],
    },
  );
  try {
    const [line] = (await once(parent.stdout, "data")) as [Buffer];
    const pid = Number(line.toString());
    while (!/\) Z /.test(fs.readFileSync(`/proc/${pid}/stat`, "utf8"))) await new Promise((r) => setTimeout(r, 10));
    await use(pid);
  } finally {
    parent.stdin.end("\n");
    await once(parent, "exit");
  }
}

test("a lock left by a process that died is taken over; a live holder's is not", async () => {
  const host = os.hostname();
  const cases: { name: string; lock: () => string; takenOver: boolean }[] = [
    { name: "dead process of this machine", lock: () => foreignLock({ pid: deadPid(), host }), takenOver: true },
    { name: "live process of this machine", lock: () => foreignLock({ pid: process.pid, host }), takenOver: false },
    { name: "another machine, renewed", lock: () => foreignLock({ pid: 1, host: "elsewhere" }), takenOver: false },
    {
      name: "another machine, not renewed for a minute",
      lock: () => foreignLock({ pid: 1, host: "elsewhere" }, 60_000),
      takenOver: true,
    },
    {
      // Within our wait we neither spin nor take what the other process is judging.
      name: "dead process of this machine, another process taking it over",
      lock: () => {
        const lock = foreignLock({ pid: deadPid(), host });
        fs.mkdirSync(`${lock}.takeover`);
        return lock;
      },
      takenOver: false,
    },
    { name: "holder not yet written, just made", lock: () => foreignLock(undefined), takenOver: false },
    { name: "holder never written, a minute old", lock: () => foreignLock(undefined, 60_000), takenOver: true },
  ];
  for (const c of cases) {
    const lock = c.lock();
    const taken = await acquireRegistrationLock(lock, 200);
    assert.strictEqual(taken !== undefined, c.takenOver, c.name);
    if (!taken) {
      assert.ok(fs.existsSync(lock), `${c.name}: left in place`);
      continue;
    }
    assert.ok(taken.held(), c.name);
    taken.release();
    assert.ok(!fs.existsSync(lock), c.name);
    assert.ok(!fs.existsSync(`${lock}.takeover`), c.name);
  }
});

test(
  "a lock whose holder has died but is not yet reaped is taken over at once",
  { skip: process.platform !== "linux" },
  async () => {
    await withZombie(async (pid) => {
      const lock = foreignLock({ pid, host: os.hostname() });
      const taken = await acquireRegistrationLock(lock, 0);
      assert.ok(taken?.held(), `holder ${pid}, a zombie`);
      taken?.release();
    });
  },
);

test("a holder whose lock was taken over knows it, and its release leaves the new holder's", async () => {
  const lock = path.join(tempDir("lock"), "mcp-registrations.lock");
  const ours = await acquireRegistrationLock(lock, 0);
  assert.ok(ours?.held());
  if (!ours) return;
  // Judged dead by another process, which removed it and took its own.
  fs.rmSync(lock, { recursive: true });
  fs.mkdirSync(lock);
  fs.writeFileSync(path.join(lock, "owner.json"), JSON.stringify({ pid: process.pid, host: "x", token: "theirs" }));
  assert.ok(!ours.held());
  ours.release();
  assert.ok(fs.readFileSync(path.join(lock, "owner.json"), "utf8").includes("theirs"));
});

test("a lock that cannot be made is an error naming it", async () => {
  const parent = path.join(tempDir("lock"), "state");
  fs.writeFileSync(parent, "");
  const lock = path.join(parent, "mcp-registrations.lock");
  await assert.rejects(acquireRegistrationLock(lock, 0), (error: Error) => error.message.startsWith(`lock ${lock}: `));
});
