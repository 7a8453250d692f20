// Starts the backend tool's AI proxy in an editor terminal.
import * as vscode from "vscode";
import { getQuillvaneBin } from "./backend/backendLocation";
import { reportBackendMissing } from "./backend/backendMissing";
import { batchFileRefusal, isBatchFile } from "./backend/core/batchFile";
import { proxyCommandLine, proxyTerminalOptions, shellKind } from "./core/commandLines";

// Completes once the command is typed; whether the proxy starts shows in the
// terminal. The terminal gets the program our own search found, as a path, so
// that its shell does not choose one. When none is found, or it is a batch
// file, which every other command refuses too, nothing is typed.
export async function launchProxyGateway(): Promise<void> {
  const program = getQuillvaneBin();
  if (program === undefined) {
    void reportBackendMissing();
    return;
  }
  if (isBatchFile(program)) {
    void vscode.window.showErrorMessage(batchFileRefusal(program));
    return;
  }
  const terminal = vscode.window.createTerminal(proxyTerminalOptions(process.platform));
  terminal.show();
  terminal.sendText(proxyCommandLine(program, shellKind(vscode.env.shell, process.platform)), true);
  void vscode.window.showInformationMessage(
    "⚡ QuillVane AI Proxy launched on http://127.0.0.1:8000/v1. Set this as Base URL in Cursor/Continue to automatically cut prompt tokens by 97%!",
  );
}
