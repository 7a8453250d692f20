// What follows a change of the backend program, found anew: the status bar,
// the editor's MCP list and a quiet registration pass, so that AI clients get
// the program too.
import * as vscode from "vscode";
import { getQuillvaneBin } from "./backend/backendLocation";
import { autoConfigureAIEnvironments } from "./mcp/registration";
import { showBackendFound } from "./statusBar";

// Lives as long as the extension host's copy of this module.
const changed = new vscode.EventEmitter<void>();
export const onDidChangeBackend = changed.event;

export function followBackend(output: vscode.OutputChannel): void {
  showBackendFound(getQuillvaneBin() !== undefined);
  changed.fire();
  registerQuietly(output);
}

// The pass of every start; the user can turn it off.
export function registerQuietly(output: vscode.OutputChannel): void {
  if (vscode.workspace.getConfiguration("quillvane").get<boolean>("autoRegisterMCP", true)) {
    void autoConfigureAIEnvironments(output, true);
  }
}
