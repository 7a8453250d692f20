// Entry point: the editor calls activate after start-up and deactivate on shutdown.
import * as vscode from "vscode";
import { commandTable } from "./commandTable";
import { QuillVaneViewProvider } from "./controlCenter";
import { autoConfigureAIEnvironments, useGlobalStorage } from "./mcp/registration";
import { registerMcpServerProvider } from "./mcp/serverProvider";

let statusBarItem: vscode.StatusBarItem | undefined;

export function activate(context: vscode.ExtensionContext): void {
  const outputChannel = vscode.window.createOutputChannel("QuillVane");
  context.subscriptions.push(outputChannel);

  statusBarItem = vscode.window.createStatusBarItem(vscode.StatusBarAlignment.Left, 100);
  statusBarItem.command = "quillvane.quickMenu";
  statusBarItem.text = "$(circuit-board) QuillVane";
  statusBarItem.tooltip = "QuillVane: In-Memory AST Context Slicer (<1,200 Tokens)";
  statusBarItem.show();
  context.subscriptions.push(statusBarItem);

  for (const [command, handler] of commandTable(outputChannel)) {
    context.subscriptions.push(vscode.commands.registerCommand(command, handler));
  }
  context.subscriptions.push(
    vscode.window.registerWebviewViewProvider(
      "quillvane.controlCenter",
      new QuillVaneViewProvider(context.extensionUri, outputChannel),
    ),
  );
  registerMcpServerProvider(context, outputChannel);

  outputChannel.appendLine("[QuillVane] In-Memory AST Slicer & SWE Agent Activated.");
  useGlobalStorage(context.globalStorageUri.fsPath);
  // Synchronous file work: the quiet pass is complete when this returns.
  if (vscode.workspace.getConfiguration("quillvane").get<boolean>("autoRegisterMCP", true)) {
    void autoConfigureAIEnvironments(outputChannel, true);
  }
}

export function deactivate(): void {
  statusBarItem?.dispose();
}
