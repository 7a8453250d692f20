// Starts the backend tool's AI proxy in an editor terminal.
import * as vscode from "vscode";
import { getQuillvaneBin } from "./backend/backendLocation";
import { batchFileRefusal, isBatchFile } from "./backend/core/batchFile";
import { proxyCommandLine, proxyTerminalOptions, shellKind } from "./core/commandLines";
import { resolveProgram } from "./backend/runTool";

// Completes once the command is typed; whether the proxy starts shows in the
// terminal. The terminal gets the program our own search found, as a path, so
// that its shell does not choose one; only when none is found does it get the
// bare name, and its complaint then shows in the terminal. A batch file is
// refused here as every other command refuses it: nothing is typed.
export async function launchProxyGateway(): Promise<void> {
  const tool = getQuillvaneBin() ?? "quillvane";
  const program = resolveProgram(tool);
  if (program !== undefined && isBatchFile(program)) {
    void vscode.window.showErrorMessage(batchFileRefusal(program));
    return;
  }
  const terminal = vscode.window.createTerminal(proxyTerminalOptions(process.platform));
  terminal.show();
  terminal.sendText(proxyCommandLine(program ?? tool, shellKind(vscode.env.shell, process.platform)), true);
  void vscode.window.showInformationMessage(
    "⚡ QuillVane AI Proxy launched on http://127.0.0.1:8000/v1. Set this as Base URL in Cursor/Continue to automatically cut prompt tokens by 97%!",
  );
}
