// The proxy's terminal line on Windows, run by the real cmd.exe as the
// editor's terminal would run it.
import * as assert from "assert";
import { spawn } from "child_process";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { fake, freshEditor, markerProgram, standInCopy, tempDir, useStandIn, windowsOnly } from "./support/editor";
import { launchProxyGateway } from "../src/proxyGateway";

test("Windows: cmd.exe starts the program at a path holding &, (, ), ^ and blanks", windowsOnly, async () => {
  freshEditor();
  // The proxy ends at once, so cmd.exe gets to read its next line.
  const calls = useStandIn("fail");
  const root = tempDir("proxy");
  const tool = standInCopy(path.join(root, "a & b (c) ^d e", "quillvane.exe"));
  // What a line cut at the first blank would run instead.
  const marker = path.join(root, "wrong program ran");
  markerProgram(path.join(root, "a.bat"), marker);
  const cmd = process.env.ComSpec ?? "C:\\windows\\system32\\cmd.exe";
  fake.env.shell = cmd;
  fake.settings.user["quillvane.binaryPath"] = tool;

  await launchProxyGateway();
  const [terminal] = fake.recorded.terminals;
  assert.deepStrictEqual(terminal.texts, [{ text: `"${tool}" proxy --port 8000`, addNewLine: true }]);

  // cmd.exe reads typed lines from its input, as in the terminal, with the
  // terminal's own variables.
  const terminalEnv = Object.entries(terminal.env ?? {}).filter((e): e is [string, string] => typeof e[1] === "string");
  const shell = spawn(cmd, ["/d", "/q"], {
    cwd: root,
    env: { ...process.env, ...Object.fromEntries(terminalEnv) },
    stdio: ["pipe", "ignore", "ignore"],
    windowsHide: true,
  });
  try {
    const exit = new Promise((resolve) => shell.once("exit", resolve));
    shell.stdin.end(`${terminal.texts[0].text}\r\nexit 0\r\n`);
    assert.strictEqual(await exit, 0);
  } finally {
    if (shell.exitCode === null) shell.kill();
  }
  assert.deepStrictEqual(calls(), [{ argv: ["proxy", "--port", "8000"], cwd: root }]);
  assert.ok(!fs.existsSync(marker), "the line was cut at a blank");
});
