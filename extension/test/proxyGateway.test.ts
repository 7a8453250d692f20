import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { fake, freshEditor, posixOnly, systemWide, tempDir } from "./support/editor";
import { launchProxyGateway } from "../src/proxyGateway";

const launched =
  "⚡ QuillVane AI Proxy launched on http://127.0.0.1:8000/v1. Set this as Base URL in Cursor/Continue to automatically cut prompt tokens by 97%!";

test("proxy: typed into its own terminal, the message shown at once", posixOnly("a POSIX terminal"), async () => {
  const tools = path.join(tempDir("tools"), "my tools");
  fs.mkdirSync(tools);
  const spaced = path.join(tools, "quillvane");
  fs.writeFileSync(spaced, "");
  const cases: { name: string; binaryPath?: string; shell: string; typed: string }[] = [
    { name: "tool not found", shell: "/bin/bash", typed: `${systemWide} proxy --port 8000` },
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
    if (c.binaryPath) fake.settings.user["quillvane.binaryPath"] = c.binaryPath;
    await launchProxyGateway();
    assert.strictEqual(fake.recorded.terminals.length, 1, c.name);
    const [terminal] = fake.recorded.terminals;
    assert.strictEqual(terminal.name, "QuillVane Proxy");
    assert.strictEqual(terminal.env, undefined, "no change to the terminal's environment off Windows");
    assert.deepStrictEqual(terminal.shows, [undefined], "takes the focus");
    assert.deepStrictEqual(terminal.texts, [{ text: c.typed, addNewLine: true }], c.name);
    assert.deepStrictEqual(fake.recorded.notifications, [{ kind: "information", message: launched, buttons: [] }]);
    assert.strictEqual([...launched][0].codePointAt(0), 0x26a1);
  }
});

test(
  "proxy: the terminal gets the path our own search found, not a name for its shell to look up",
  posixOnly("a POSIX program, ':' in PATH"),
  async () => {
    freshEditor();
    fake.env.shell = "/bin/bash";
    const bin = path.join(tempDir("bin"), "back\\slash");
    fs.mkdirSync(bin);
    fs.writeFileSync(path.join(bin, "quillvane"), "#!/bin/sh\n", { mode: 0o755 });
    const saved = process.env.PATH;
    process.env.PATH = `.:${bin}:${saved}`;
    try {
      await launchProxyGateway();
    } finally {
      process.env.PATH = saved;
    }
    assert.deepStrictEqual(fake.recorded.terminals[0].texts, [
      { text: `'${bin}/quillvane' proxy --port 8000`, addNewLine: true },
    ]);
  },
);
