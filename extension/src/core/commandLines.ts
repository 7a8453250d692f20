// The command lines shown in the output channel and typed into the proxy's
// terminal. The tool itself is always started with an argument vector; the
// logged lines are for reading only.

export function sliceCommandLine(tool: string, root: string, entry: string, budget: string): string {
  // Without an entry file the two blanks around the missing part stay, as users
  // and scripts reading the channel have always seen it.
  const entryPart = entry ? `--entry "${entry}"` : "";
  return `"${tool}" slice "${root}" ${entryPart} --budget ${budget}`;
}

export function repairCommandLine(tool: string, root: string, issue: string, model: string, budget: string): string {
  const quotedIssue = issue.replace(/"/g, '\\"');
  return `"${tool}" repair "${root}" --issue "${quotedIssue}" --provider ollama --model "${model}" --budget ${budget}`;
}

export type ShellKind = "posix" | "powershell" | "cmd";

// The shell an editor terminal runs, from the editor's default shell path.
// When the editor does not say, its own defaults apply: PowerShell on
// Windows, a POSIX shell elsewhere.
export function shellKind(shell: string, platform: NodeJS.Platform): ShellKind {
  const name = (shell.split(/[\\/]/).pop() ?? "").toLowerCase().replace(/\.exe$/, "");
  if (name === "") return platform === "win32" ? "powershell" : "posix";
  if (name === "pwsh" || name === "powershell") return "powershell";
  if (name === "cmd") return "cmd";
  return "posix";
}

// Characters that mean nothing special to the shell. A backslash escapes
// the next character in a POSIX shell (Git Bash on Windows too), so there a
// Windows path is quoted.
const plainPath = /^[A-Za-z0-9_./\\:+-]+$/;
const plainPosixPath = /^[A-Za-z0-9_./:+-]+$/;

// The program as the terminal's shell must see it: a plain path stands as it
// is; anything else is quoted. PowerShell treats a quoted string as a value,
// so it needs the call operator; its single quotes include the typographic
// ones, which are doubled like "'". cmd.exe has no escape inside double
// quotes, and Windows paths cannot hold '"'.
export function terminalProgram(tool: string, kind: ShellKind): string {
  if ((kind === "posix" ? plainPosixPath : plainPath).test(tool)) return tool;
  switch (kind) {
    case "powershell":
      return `& '${tool.replace(/['\u2018\u2019\u201a\u201b]/g, (q) => q + q)}'`;
    case "cmd":
      return `"${tool}"`;
    case "posix":
      return `'${tool.replace(/'/g, "'\\''")}'`;
  }
}

export function proxyCommandLine(tool: string, kind: ShellKind): string {
  return `${terminalProgram(tool, kind)} proxy --port 8000`;
}

// The proxy's terminal. On Windows, cmd.exe looks for a bare program name in
// the current folder, the workspace, before PATH unless told not to.
export function proxyTerminalOptions(platform: NodeJS.Platform): { name: string; env?: { [key: string]: string } } {
  const name = "QuillVane Proxy";
  return platform === "win32" ? { name, env: { NoDefaultCurrentDirectoryInExePath: "1" } } : { name };
}
