// What every action that needs the backend says when it is not found: what is
// missing, and the two ways to get it.
import * as vscode from "vscode";

export const backendMissingText =
  "QuillVane needs its backend tool, quillvane (Python package quillvane-ai), and could not find it on this machine.";

// The buttons run the install and locate commands, so that the notice, the
// quick menu and the palette reach the same code.
export async function reportBackendMissing(): Promise<void> {
  const choice = await vscode.window.showErrorMessage(backendMissingText, "Install", "Locate…");
  if (choice === "Install") await vscode.commands.executeCommand("quillvane.installBackend");
  else if (choice === "Locate…") await vscode.commands.executeCommand("quillvane.locateBackend");
}
