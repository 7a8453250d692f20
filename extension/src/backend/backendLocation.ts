// Decides which backend tool program every command runs.
import * as fs from "fs";
import * as vscode from "vscode";
import { backendProbes } from "./core/backendProbes";

// The first probe at which any file-system entry exists, else the bare name
// "quillvane", which runTool looks up on PATH.
export function getQuillvaneBin(): string {
  const configured = vscode.workspace.getConfiguration("quillvane").inspect<unknown>("binaryPath")?.globalValue;
  const probes = backendProbes({ platform: process.platform, env: process.env, configured });
  return probes.find((probe) => fs.existsSync(probe)) ?? "quillvane";
}
