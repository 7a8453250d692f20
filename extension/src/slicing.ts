// Slices the context of the active file and hands the result to the user.
import * as path from "path";
import * as vscode from "vscode";
import { getQuillvaneBin } from "./backend/backendLocation";
import { reportBackendMissing } from "./backend/backendMissing";
import { sliceCommandLine } from "./core/commandLines";
import { sliceCounts } from "./core/sliceMarkers";
import { tokenBudget, tokenBudgetRefusal } from "./core/tokenBudget";
import { runTool } from "./backend/runTool";

// Completes with the tool's output on success, with nothing otherwise.
export async function sliceActiveFile(
  output: vscode.OutputChannel,
  copyToClipboard = false,
): Promise<string | undefined> {
  const folders = vscode.workspace.workspaceFolders;
  if (!folders || folders.length === 0) {
    void vscode.window.showErrorMessage("QuillVane requires an open workspace folder.");
    return undefined;
  }
  const budget = tokenBudget(vscode.workspace.getConfiguration("quillvane").get("tokenBudget", 1200));
  if (budget === undefined) {
    void vscode.window.showErrorMessage(tokenBudgetRefusal);
    return undefined;
  }
  const tool = getQuillvaneBin();
  if (tool === undefined) {
    void reportBackendMissing();
    return undefined;
  }
  const root = folders[0].uri.fsPath;
  const editor = vscode.window.activeTextEditor;
  // An untitled editor or another non-file document is no file of the
  // workspace: it is sliced as if no editor were active.
  const document = editor?.document.uri;
  const entry = document?.scheme === "file" ? path.relative(root, document.fsPath) : "";

  return vscode.window.withProgress(
    {
      location: vscode.ProgressLocation.Notification,
      title: `QuillVane: Slicing AST Context (Budget: ${budget} tok)...`,
      cancellable: false,
    },
    () =>
      new Promise<string | undefined>((resolve) => {
        output.appendLine(`[Slice] Executing: ${sliceCommandLine(tool, root, entry, budget)}`);
        output.show(true);
        const args = ["slice", root, ...(entry ? ["--entry", entry] : []), "--budget", budget];
        void runTool(tool, args, { cwd: root }).then((result) => {
          if (result.error) {
            const reason = result.stderr || result.error.message;
            void vscode.window.showErrorMessage(`QuillVane Slicing Failed: ${reason}`);
            output.appendLine(`[Error] ${reason}`);
            resolve(undefined);
            return;
          }
          void handleSliceSuccess(output, result.stdout, copyToClipboard, resolve);
        });
      }),
  );
}

// Presents a successful slice and completes it through `resolve` without
// waiting for the user to answer the message. The slice completes even when
// the clipboard refuses the text; the failure is shown instead.
export async function handleSliceSuccess(
  output: vscode.OutputChannel,
  stdout: string,
  copyToClipboard: boolean,
  resolve: (result: string) => void,
): Promise<void> {
  try {
    output.appendLine(stdout);
    const { tokens, nodes } = sliceCounts(stdout);
    if (copyToClipboard) {
      await copy(output, stdout, `QuillVane: Sliced context (${tokens} tokens, ${nodes} nodes) copied to clipboard!`);
      return;
    }
    void vscode.window
      .showInformationMessage(
        `QuillVane Sliced Context: ${tokens} tokens, ${nodes} nodes.`,
        "Copy to Clipboard",
        "View Output",
      )
      .then(async (choice) => {
        if (choice === "Copy to Clipboard") {
          await copy(output, stdout, "Copied to clipboard!");
        } else if (choice === "View Output") {
          output.show();
        }
      });
  } finally {
    resolve(stdout);
  }
}

async function copy(output: vscode.OutputChannel, text: string, done: string): Promise<void> {
  try {
    await vscode.env.clipboard.writeText(text);
  } catch (error) {
    const reason = `QuillVane could not copy to the clipboard: ${(error as Error).message}`;
    void vscode.window.showErrorMessage(reason);
    output.appendLine(`[Error] ${reason}`);
    return;
  }
  void vscode.window.showInformationMessage(done);
}
