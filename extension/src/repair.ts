// Has the backend tool repair a described bug and opens the patch it makes.
import * as vscode from "vscode";
import { getQuillvaneBin } from "./backend/backendLocation";
import { reportBackendMissing } from "./backend/backendMissing";
import { repairCommandLine } from "./core/commandLines";
import { extractPatch } from "./core/patch";
import { tokenBudget, tokenBudgetRefusal } from "./core/tokenBudget";
import { runTool } from "./backend/runTool";

const outputCap = 10 * 1024 * 1024;

// Completes as soon as the repair has started; the progress notification
// stays until the run has ended and its result is shown.
export async function repairIssue(output: vscode.OutputChannel): Promise<void> {
  const folders = vscode.workspace.workspaceFolders;
  if (!folders || folders.length === 0) {
    void vscode.window.showErrorMessage("QuillVane requires an open workspace.");
    return;
  }
  // Checked before the user types a description that could not be used.
  const budget = tokenBudget(vscode.workspace.getConfiguration("quillvane").get("tokenBudget", 1200));
  if (budget === undefined) {
    void vscode.window.showErrorMessage(tokenBudgetRefusal);
    return;
  }
  const tool = getQuillvaneBin();
  if (tool === undefined) {
    void reportBackendMissing();
    return;
  }
  const issue = await vscode.window.showInputBox({
    prompt: "Describe the bug or task to fix autonomously with local Ollama:",
    placeHolder: "e.g. Fix ZeroDivisionError in calculation function when total_count is 0",
  });
  if (!issue) return;
  const config = vscode.workspace.getConfiguration("quillvane");
  // Any JSON value can stand in the settings; the tool gets text.
  const model = String(config.get<unknown>("ollamaModel", "qwen2.5-coder:1.5b"));
  const root = folders[0].uri.fsPath;

  void vscode.window.withProgress(
    {
      location: vscode.ProgressLocation.Notification,
      title: `QuillVane: Slicing repository and prompting ${model}...`,
      cancellable: false,
    },
    async () => {
      output.appendLine(`[Repair] ${repairCommandLine(tool, root, issue, model, budget)}`);
      output.show(true);
      const args = ["repair", root, "--issue", issue, "--provider", "ollama", "--model", model, "--budget", budget];
      const result = await runTool(tool, args, { cwd: root, maxBuffer: outputCap });
      output.appendLine(result.stdout || result.stderr);
      if (result.error) {
        void vscode.window.showErrorMessage(`QuillVane Repair Error: ${result.stderr || result.error.message}`);
        return;
      }
      const patch = extractPatch(result.stdout);
      if (patch === undefined) {
        void vscode.window.showInformationMessage(
          "QuillVane Repair finished. See QuillVane Output Channel for results.",
        );
        return;
      }
      try {
        const document = await vscode.workspace.openTextDocument({ content: patch, language: "diff" });
        await vscode.window.showTextDocument(document, { preview: true, viewColumn: vscode.ViewColumn.Beside });
      } catch (error) {
        void vscode.window.showErrorMessage(`QuillVane Repair Error: ${(error as Error).message}`);
        return;
      }
      void vscode.window.showInformationMessage(
        "QuillVane: Patch generated successfully with sub-1,200 token context!",
      );
    },
  );
}
