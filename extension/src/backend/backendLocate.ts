// "Locate…": the user picks the quillvane program; it is kept in the user's
// settings once it has answered.
import * as vscode from "vscode";
import { checkBackend } from "./backendCheck";
import { batchFileRefusal, isBatchFile } from "./core/batchFile";

// Completes once the choice is stored or refused. A program that does not
// answer is not stored: every command would fail with it.
export async function locateBackend(): Promise<void> {
  const picked = await vscode.window.showOpenDialog({
    canSelectFiles: true,
    canSelectFolders: false,
    canSelectMany: false,
    title: "Locate the quillvane Program",
    openLabel: "Use This Program",
    ...(process.platform === "win32" ? { filters: { Programs: ["exe"] } } : {}),
  });
  const program = picked?.[0]?.fsPath;
  if (!program) return;
  if (isBatchFile(program)) {
    void vscode.window.showErrorMessage(batchFileRefusal(program));
    return;
  }
  if (!(await answersCheck(program))) return;
  try {
    // The change of setting brings the status bar and the registration along.
    await vscode.workspace
      .getConfiguration("quillvane")
      .update("binaryPath", program, vscode.ConfigurationTarget.Global);
  } catch (error) {
    void vscode.window.showErrorMessage(`QuillVane could not store quillvane.binaryPath: ${(error as Error).message}`);
    return;
  }
  void vscode.window.showInformationMessage(foundText(program));
}

// Checks `program` with a notification for the wait, which can last seconds;
// a failure is shown.
export async function answersCheck(program: string): Promise<boolean> {
  const check = await vscode.window.withProgress(
    { location: vscode.ProgressLocation.Notification, title: `QuillVane: Checking ${program}…` },
    () => checkBackend(program),
  );
  if (!check.ok) void vscode.window.showErrorMessage(`QuillVane could not start ${program}: ${check.reason}`);
  return check.ok;
}

export function foundText(program: string): string {
  return `QuillVane found quillvane at ${program}.`;
}

// Runs "Locate…" when the message's button is picked.
export function offerLocate(shown: Thenable<string | undefined>): void {
  void shown.then((choice) => {
    if (choice === "Locate…") return vscode.commands.executeCommand("quillvane.locateBackend");
    return undefined;
  });
}
