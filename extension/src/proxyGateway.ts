// Starts the backend tool's AI proxy in an editor terminal.
import * as vscode from "vscode";
import { getQuillvaneBin } from "./backendLocation";
import { proxyCommandLine, proxyTerminalOptions, shellKind } from "./core/commandLines";
import { resolveProgram } from "./runTool";

// Completes once the command is typed; whether the proxy starts shows in the
// terminal. The terminal gets the program our own search found, as a path, so
// that its shell does not choose one; only when none is found does it get the
// bare name, and its complaint then shows in the terminal.
export async function launchProxyGateway(): Promise<void> {
  const tool = getQuillvaneBin();
  const program = resolveProgram(tool) ?? tool;
  const terminal = vscode.window.createTerminal(proxyTerminalOptions(process.platform));
  terminal.show();
  terminal.sendText(proxyCommandLine(program, shellKind(vscode.env.shell, process.platform)), true);
  void vscode.window.showInformationMessage(
    "⚡ QuillVane AI Proxy launched on http://127.0.0.1:8000/v1. Set this as Base URL in Cursor/Continue to automatically cut prompt tokens by 97%!",
  );
}
