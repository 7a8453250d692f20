import * as assert from "assert";
import { execFileSync } from "child_process";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import {
  proxyCommandLine,
  proxyTerminalOptions,
  repairCommandLine,
  shellKind,
  sliceCommandLine,
  terminalProgram,
} from "../src/core/commandLines";
import { tempDir } from "./support/editor";

test("slice line: two blanks between the root and --budget without an entry file", () => {
  assert.strictEqual(
    sliceCommandLine("/bin/quillvane", "/ws root", "src/a b.py", "1200"),
    '"/bin/quillvane" slice "/ws root" --entry "src/a b.py" --budget 1200',
  );
  assert.strictEqual(sliceCommandLine("quillvane", "/ws", "", "300"), '"quillvane" slice "/ws"  --budget 300');
});

test("repair line: quotes inside the issue are escaped, nothing else", () => {
  assert.strictEqual(
    repairCommandLine("quillvane", "/ws", 'Fix "ratio" when total is 0 \\ $HOME', "qwen2.5-coder:1.5b", "1200"),
    '"quillvane" repair "/ws" --issue "Fix \\"ratio\\" when total is 0 \\ $HOME" --provider ollama --model "qwen2.5-coder:1.5b" --budget 1200',
  );
});

test("terminal shell kind from the editor's default shell", () => {
  const cases: [string, NodeJS.Platform, string][] = [
    ["/bin/bash", "linux", "posix"],
    ["/usr/bin/fish", "darwin", "posix"],
    ["C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe", "win32", "powershell"],
    ["C:\\Program Files\\PowerShell\\7\\pwsh.exe", "win32", "powershell"],
    ["/usr/bin/pwsh", "linux", "powershell"],
    ["C:\\Windows\\System32\\cmd.exe", "win32", "cmd"],
    ["C:\\Program Files\\Git\\bin\\bash.exe", "win32", "posix"],
    ["", "win32", "powershell"],
    ["", "linux", "posix"],
  ];
  for (const [shell, platform, kind] of cases)
    assert.strictEqual(shellKind(shell, platform), kind, `${shell} on ${platform}`);
});

test("proxy command: plain paths as they stand, others quoted for the shell", () => {
  const cases: [string, "posix" | "powershell" | "cmd", string][] = [
    ["quillvane", "posix", "quillvane proxy --port 8000"],
    ["/home/ana/.local/bin/quillvane", "posix", "/home/ana/.local/bin/quillvane proxy --port 8000"],
    ["C:\\Tools\\quillvane.exe", "powershell", "C:\\Tools\\quillvane.exe proxy --port 8000"],
    ["/opt/my tools/quillvane", "posix", "'/opt/my tools/quillvane' proxy --port 8000"],
    ["/opt/it's/$HOME/quillvane", "posix", "'/opt/it'\\''s/$HOME/quillvane' proxy --port 8000"],
    [
      "C:\\Program Files\\QuillVane\\quillvane.exe",
      "powershell",
      "& 'C:\\Program Files\\QuillVane\\quillvane.exe' proxy --port 8000",
    ],
    ["C:\\Ana's $(x)\\quillvane.exe", "powershell", "& 'C:\\Ana''s $(x)\\quillvane.exe' proxy --port 8000"],
    ["C:\\Ana\u2019s\\quillvane.exe", "powershell", "& 'C:\\Ana\u2019\u2019s\\quillvane.exe' proxy --port 8000"],
    [
      "C:\\Program Files\\QuillVane\\quillvane.exe",
      "cmd",
      '"C:\\Program Files\\QuillVane\\quillvane.exe" proxy --port 8000',
    ],
    ["C:\\Tools\\quillvane.exe", "cmd", "C:\\Tools\\quillvane.exe proxy --port 8000"],
    // A backslash escapes in POSIX shells, Git Bash on Windows included.
    ["C:\\Tools\\quillvane.exe", "posix", "'C:\\Tools\\quillvane.exe' proxy --port 8000"],
  ];
  for (const [tool, kind, line] of cases) assert.strictEqual(proxyCommandLine(tool, kind), line, `${tool} in ${kind}`);
});

test("proxy terminal: on Windows, cmd.exe is told not to look in the current folder first", () => {
  assert.deepStrictEqual(proxyTerminalOptions("win32"), {
    name: "QuillVane Proxy",
    env: { NoDefaultCurrentDirectoryInExePath: "1" },
  });
  assert.deepStrictEqual(proxyTerminalOptions("linux"), { name: "QuillVane Proxy" });
});

test(
  "proxy command: a POSIX shell runs the quoted program itself",
  { skip: process.platform === "win32" && "a shell script" },
  () => {
    for (const name of [`it's a $HOME; \`x\` & "y"`, "Tools\\bin"]) {
      const dir = path.join(tempDir("shell"), name);
      fs.mkdirSync(dir);
      const program = path.join(dir, "quillvane");
      fs.writeFileSync(program, '#!/bin/sh\nprintf "ran:%s" "$*"\n', { mode: 0o755 });
      const typed = `${terminalProgram(program, "posix")} proxy --port 8000`;
      assert.strictEqual(execFileSync("/bin/sh", ["-c", typed], { encoding: "utf8" }), "ran:proxy --port 8000", name);
    }
  },
);
