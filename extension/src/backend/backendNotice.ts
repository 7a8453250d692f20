// The one notice, at activation, that the backend tool is missing. The
// actions that need the tool say it again when run; this notice stays quiet
// for good once the user has said so.
import * as vscode from "vscode";
import { backendMissingText } from "./backendMissing";

// A key of the extension's global state, shared by every window.
const dismissedKey = "quillvane.backendNotice.dismissed";

export async function noticeBackendMissing(state: vscode.Memento): Promise<void> {
  if (state.get<boolean>(dismissedKey, false)) return;
  const choice = await vscode.window.showWarningMessage(backendMissingText, "Install", "Locate…", "Don't Show Again");
  if (choice === "Install") await vscode.commands.executeCommand("quillvane.installBackend");
  else if (choice === "Locate…") await vscode.commands.executeCommand("quillvane.locateBackend");
  else if (choice === "Don't Show Again") await state.update(dismissedKey, true);
}
