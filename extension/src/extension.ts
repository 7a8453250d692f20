// Entry point: the editor calls activate after start-up and deactivate on shutdown.
import * as vscode from "vscode";
import { getQuillvaneBin } from "./backend/backendLocation";
import { noticeBackendMissing } from "./backend/backendNotice";
import { followBackend, registerQuietly } from "./backendChanges";
import { commandTable } from "./commandTable";
import { QuillVaneViewProvider } from "./controlCenter";
import { useGlobalStorage } from "./mcp/registration";
import { registerMcpServerProvider } from "./mcp/serverProvider";
import { createStatusBar, disposeStatusBar, showBackendFound } from "./statusBar";

export function activate(context: vscode.ExtensionContext): void {
  const outputChannel = vscode.window.createOutputChannel("QuillVane");
  context.subscriptions.push(outputChannel);

  context.subscriptions.push(createStatusBar());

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
  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration((event) => {
      if (event.affectsConfiguration("quillvane.binaryPath")) followBackend(outputChannel);
    }),
  );

  outputChannel.appendLine("[QuillVane] In-Memory AST Slicer & SWE Agent Activated.");
  useGlobalStorage(context.globalStorageUri.fsPath);
  // Finding the program (file-status calls only, nothing started) and the
  // start-up pass, which reads and writes other programs' files, run just
  // after activate has returned, so that the editor's start does not wait
  // for them. The notice waits for the user and is not awaited either.
  setImmediate(() => {
    const found = getQuillvaneBin() !== undefined;
    showBackendFound(found);
    registerQuietly(outputChannel);
    if (!found) void noticeBackendMissing(context.globalState);
  });
}

export function deactivate(): void {
  disposeStatusBar();
}
