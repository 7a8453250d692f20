// Decides which backend tool program every command runs.
import * as fs from "fs";
import * as path from "path";
import * as vscode from "vscode";

// Probe order:
// 1. the setting quillvane.binaryPath, from the user's own settings only: a
//    value in a workspace's settings would let a repository choose the
//    program that runs;
// 2. HOME/.local/bin/quillvane and HOME/Project/research/.venv/bin/quillvane,
//    only when HOME is set (an empty home would make them relative to the
//    working directory);
// 3. /usr/local/bin/quillvane;
// 4. the bare name "quillvane", which runTool looks up on PATH.
// A probe succeeds when any file-system entry exists at the path.
export function getQuillvaneBin(): string {
  const configured = vscode.workspace.getConfiguration("quillvane").inspect<unknown>("binaryPath")?.globalValue;
  if (typeof configured === "string" && configured !== "" && fs.existsSync(configured)) return configured;

  const home = process.env.HOME ?? "";
  const probes = home
    ? [path.join(home, ".local/bin/quillvane"), path.join(home, "Project/research/.venv/bin/quillvane")]
    : [];
  probes.push("/usr/local/bin/quillvane");
  return probes.find((probe) => fs.existsSync(probe)) ?? "quillvane";
}
