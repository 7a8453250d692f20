import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { runTool } from "../src/backend/runTool";
import { batchFileRefusal, markerProgram, standIn, tempDir, withEnv } from "./support/editor";

test("a successful run: output, status 0, working directory and arguments as given", async () => {
  const log = path.join(tempDir("run"), "calls.jsonl");
  const cwd = tempDir("cwd");
  const restore = withEnv({ QUILLVANE_STANDIN_SCENARIO: undefined, QUILLVANE_STANDIN_LOG: log });
  try {
    const result = await runTool(standIn, ["slice", 'a "b" $c', "--budget", "9"], { cwd });
    assert.strictEqual(result.status, 0);
    assert.strictEqual(result.error, undefined);
    assert.match(result.stdout, /Final Sliced Prompt Tokens: 842/);
    assert.deepStrictEqual(JSON.parse(fs.readFileSync(log, "utf8")), {
      argv: ["slice", 'a "b" $c', "--budget", "9"],
      cwd,
    });
  } finally {
    restore();
  }
});

test("failures come back as results, never as throws", async () => {
  const restore = withEnv({ QUILLVANE_STANDIN_LOG: undefined });
  try {
    const cases: {
      name: string;
      scenario: string;
      program?: string;
      args?: string[];
      maxBuffer?: number;
      check: (r: Awaited<ReturnType<typeof runTool>>) => void;
    }[] = [
      {
        name: "non-zero exit with stderr",
        scenario: "fail",
        check: (r) => {
          assert.strictEqual(r.status, 3);
          assert.strictEqual(r.stderr, "quillvane: backend failure (stand-in)\n");
          assert.ok(r.error);
        },
      },
      {
        name: "program missing",
        scenario: "default",
        program: "/nonexistent/quillvane",
        check: (r) => {
          assert.strictEqual(r.status, null);
          assert.match(r.error?.message ?? "", /ENOENT/);
        },
      },
      {
        name: "stdout past the cap",
        scenario: "flood-stdout",
        maxBuffer: 10 * 1024 * 1024,
        check: (r) => {
          assert.match(r.error?.message ?? "", /stdout maxBuffer length exceeded/);
          assert.ok(
            r.stdout.length > 1024 * 1024 && r.stdout.length <= 10 * 1024 * 1024,
            `captured ${r.stdout.length}`,
          );
        },
      },
      {
        name: "stderr past the runner's default cap",
        scenario: "flood-stderr",
        check: (r) => assert.match(r.error?.message ?? "", /stderr maxBuffer length exceeded/),
      },
    ];
    for (const c of cases) {
      process.env.QUILLVANE_STANDIN_SCENARIO = c.scenario;
      c.check(await runTool(c.program ?? standIn, c.args ?? ["info"], { maxBuffer: c.maxBuffer }));
    }
  } finally {
    restore();
  }
});

test(
  "a bare name is found on PATH, never in the working directory",
  { skip: process.platform === "win32" && "a shell script found on a POSIX PATH" },
  async () => {
    const bin = tempDir("bin");
    const cwd = tempDir("repo");
    const marker = path.join(cwd, "ran-from-repository");
    fs.writeFileSync(path.join(cwd, "quillvane"), `#!/bin/sh\ntouch '${marker}'\n`, { mode: 0o755 });
    const nodeDir = path.dirname(process.execPath);
    const restore = withEnv({
      PATH: `.::${nodeDir}`,
      QUILLVANE_STANDIN_SCENARIO: undefined,
      QUILLVANE_STANDIN_LOG: undefined,
    });
    try {
      const missing = await runTool("quillvane", ["info"], { cwd });
      assert.strictEqual(missing.error?.message, "spawn quillvane: not found on PATH");
      assert.ok(!fs.existsSync(marker), "the repository's program ran");

      fs.copyFileSync(standIn, path.join(bin, "quillvane"));
      fs.chmodSync(path.join(bin, "quillvane"), 0o755);
      process.env.PATH = `.:${bin}:${nodeDir}`;
      const found = await runTool("quillvane", ["info"], { cwd });
      assert.strictEqual(found.status, 0);
      assert.match(found.stdout, /^Device: /m);
      assert.ok(!fs.existsSync(marker), "the repository's program ran");
    } finally {
      restore();
    }
  },
);

test("a batch file is never started, whatever the case of its extension", async () => {
  const dir = tempDir("batch");
  const marker = path.join(dir, "ran");
  for (const name of ["quillvane.cmd", "quillvane.BAT", "quillvane.Cmd", "quillvane.cmd."]) {
    const program = markerProgram(path.join(dir, name), marker);
    const result = await runTool(program, ["slice", "a&tools\\run&.py"]);
    assert.deepStrictEqual(
      [result.status, result.stdout, result.stderr, result.error?.message],
      [null, "", "", batchFileRefusal(program)],
      name,
    );
  }
  assert.ok(!fs.existsSync(marker), "a batch file ran");
});

test(
  "a batch file found on PATH is named and refused, not reported missing",
  { skip: process.platform !== "win32" && "PATHEXT and batch files on the search path are Windows'" },
  async () => {
    const bin = tempDir("bin");
    const marker = path.join(tempDir("marker"), "ran");
    const program = markerProgram(path.join(bin, "quillvane.cmd"), marker);
    const restore = withEnv({ PATH: bin, PATHEXT: undefined });
    try {
      const result = await runTool("quillvane", ["info"], { cwd: tempDir("repo") });
      assert.strictEqual(result.error?.message, batchFileRefusal(program));
    } finally {
      restore();
    }
    assert.ok(!fs.existsSync(marker), "the batch file ran");
  },
);

test("a NUL character in the program or an argument is refused before the tool starts", async () => {
  const log = path.join(tempDir("run"), "calls.jsonl");
  const restore = withEnv({ QUILLVANE_STANDIN_SCENARIO: undefined, QUILLVANE_STANDIN_LOG: log });
  try {
    const cases: { program: string; args: string[]; message: string }[] = [
      {
        program: standIn,
        args: ["slice", "/ws", "--issue", "a\0b"],
        message: `spawn ${standIn}: argument "a\\u0000b" holds a NUL character`,
      },
      {
        program: `${standIn}\0x`,
        args: ["info"],
        message: `spawn ${standIn}\0x: program path ${JSON.stringify(`${standIn}\0x`)} holds a NUL character`,
      },
    ];
    for (const c of cases) {
      const result = await runTool(c.program, c.args);
      assert.deepStrictEqual(
        [result.status, result.stdout, result.stderr, result.error?.message],
        [null, "", "", c.message],
      );
    }
    assert.ok(!fs.existsSync(log), "the tool never ran");
  } finally {
    restore();
  }
});

// A program that prints, then exits while a background process it started
// keeps its standard output open; the background process's id goes to `pidFile`.
function backgroundHolder(dir: string, pidFile: string): string {
  const program = path.join(dir, "holder");
  fs.writeFileSync(program, `#!/bin/sh\necho partial\nsleep 60 &\necho $! > '${pidFile}'\nexit 4\n`, { mode: 0o755 });
  return program;
}

test(
  "a tool that exits while a background process holds its output finishes with what it printed",
  { timeout: 30_000, skip: process.platform === "win32" && "a shell script and a POSIX signal" },
  async () => {
    const dir = tempDir("holder");
    const pidFile = path.join(dir, "pid");
    try {
      const result = await runTool(backgroundHolder(dir, pidFile), []);
      assert.strictEqual(result.stdout, "partial\n");
      assert.strictEqual(result.status, 4);
      assert.ok(result.error);
    } finally {
      if (fs.existsSync(pidFile)) process.kill(Number(fs.readFileSync(pidFile, "utf8")));
    }
  },
);

test(
  "a tool that runs longer than the output grace is not cut short",
  { skip: process.platform === "win32" && "a shell script" },
  async () => {
    const dir = tempDir("slow");
    const program = path.join(dir, "slow");
    fs.writeFileSync(program, "#!/bin/sh\nsleep 3\necho late\n", { mode: 0o755 });
    const result = await runTool(program, []);
    assert.deepStrictEqual([result.status, result.stdout, result.error], [0, "late\n", undefined]);
  },
);
