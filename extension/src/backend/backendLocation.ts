// Decides which backend tool program every command runs.
import * as fs from "fs";
import * as vscode from "vscode";
import { backendProbes } from "./core/backendProbes";
import { resolveProgram } from "./runTool";

// The absolute path of the program: the first probe at which any file-system
// entry exists, else "quillvane" along PATH; undefined when neither finds it.
// Costs file-status calls and a folder listing per pattern; starts nothing.
export function getQuillvaneBin(): string | undefined {
  const configured = vscode.workspace.getConfiguration("quillvane").inspect<unknown>("binaryPath")?.globalValue;
  const probes = backendProbes({ platform: process.platform, env: process.env, configured, listFolder });
  return probes.find((probe) => fs.existsSync(probe)) ?? resolveProgram("quillvane");
}

function listFolder(folder: string): string[] {
  try {
    return fs.readdirSync(folder);
  } catch {
    return [];
  }
}
