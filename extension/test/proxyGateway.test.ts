import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { batchFileRefusal, fake, freshEditor, tempDir, withEnv } from "./support/editor";
import { launchProxyGateway } from "../src/proxyGateway";

const launched =
  "⚡ QuillVane AI Proxy launched on http://127.0.0.1:8000/v1. Set this as Base URL in Cursor/Continue to automatically cut prompt tokens by 97%!";

test("proxy: typed into its own terminal, the message shown at once", async () => {
  const tools = path.join(tempDir("tools"), "my tools");
  fs.mkdirSync(tools);
  const spaced = path.join(tools, "quillvane");
  fs.writeFileSync(spaced, "");
  const cases: { name: string; binaryPath: string; shell: string; typed: string }[] = [
    { name: "path with a blank, bash", binaryPath: spaced, shell: "/bin/bash", typed: `'${spaced}' proxy --port 8000` },
    {
      name: "path with a blank, PowerShell",
      binaryPath: spaced,
      shell: "pwsh",
      typed: `& '${spaced}' proxy --port 8000`,
    },
  ];
  for (const c of cases) {
    freshEditor();
    fake.env.shell = c.shell;
    fake.settings.user["quillvane.binaryPath"] = c.binaryPath;
    // Our search sees an empty folder, whatever the test machine has on PATH.
    const restore = withEnv({ PATH: tempDir("empty") });
    try {
      await launchProxyGateway();
    } finally {
      restore();
    }
    assert.strictEqual(fake.recorded.terminals.length, 1, c.name);
    const [terminal] = fake.recorded.terminals;
    assert.strictEqual(terminal.name, "QuillVane Proxy");
    assert.deepStrictEqual(
      terminal.env,
      process.platform === "win32" ? { NoDefaultCurrentDirectoryInExePath: "1" } : undefined,
      "the terminal's environment changes on Windows only",
    );
    assert.deepStrictEqual(terminal.shows, [undefined], "takes the focus");
    assert.deepStrictEqual(terminal.texts, [{ text: c.typed, addNewLine: true }], c.name);
    assert.deepStrictEqual(fake.recorded.notifications, [{ kind: "information", message: launched, buttons: [] }]);
    assert.strictEqual(launched.codePointAt(0), 0x26a1);
  }
});

test(
  "proxy: the terminal gets the path our own search found, not a name for its shell to look up",
  { skip: process.platform === "win32" && "a shell script found on a POSIX PATH" },
  async () => {
    freshEditor();
    fake.env.shell = "/bin/bash";
    const bin = path.join(tempDir("bin"), "back\\slash");
    fs.mkdirSync(bin);
    fs.writeFileSync(path.join(bin, "quillvane"), "#!/bin/sh\n", { mode: 0o755 });
    const restore = withEnv({ PATH: `.:${bin}:${process.env.PATH ?? ""}` });
    try {
      await launchProxyGateway();
    } finally {
      restore();
    }
    assert.deepStrictEqual(fake.recorded.terminals[0].texts, [
      { text: `'${bin}/quillvane' proxy --port 8000`, addNewLine: true },
    ]);
  },
);

test("proxy: a batch file is refused as the commands refuse it, and nothing is typed", async () => {
  for (const name of ["quillvane.cmd", "quillvane.BAT"]) {
    freshEditor();
    const program = path.join(tempDir("tools"), name);
    fs.writeFileSync(program, "");
    fake.settings.user["quillvane.binaryPath"] = program;
    await launchProxyGateway();
    assert.deepStrictEqual(fake.recorded.terminals, [], name);
    assert.deepStrictEqual(fake.recorded.notifications, [
      { kind: "error", message: batchFileRefusal(program), buttons: [] },
    ]);
  }
});

test(
  "proxy: a batch file on PATH is refused, not handed to the terminal's own search",
  { skip: process.platform !== "win32" && "PATHEXT and batch files on the search path are Windows'" },
  async () => {
    freshEditor();
    const bin = tempDir("bin");
    const program = path.join(bin, "quillvane.cmd");
    fs.writeFileSync(program, "");
    const restore = withEnv({ PATH: bin, PATHEXT: undefined });
    try {
      await launchProxyGateway();
    } finally {
      restore();
    }
    assert.deepStrictEqual(fake.recorded.terminals, []);
    assert.deepStrictEqual(fake.recorded.notifications, [
      { kind: "error", message: batchFileRefusal(program), buttons: [] },
    ]);
  },
);
