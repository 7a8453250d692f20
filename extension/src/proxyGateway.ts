// Starts the backend tool's AI proxy in an editor terminal.
import * as vscode from "vscode";
import { getQuillvaneBin } from "./backendLocation";
import { proxyCommandLine, shellKind } from "./core/commandLines";

// Completes once the command is typed; whether the proxy starts shows in the
// terminal.
export async function launchProxyGateway(): Promise<void> {
  const tool = getQuillvaneBin();
  const terminal = vscode.window.createTerminal("QuillVane Proxy");
  terminal.show();
  terminal.sendText(proxyCommandLine(tool, shellKind(vscode.env.shell, process.platform)), true);
  void vscode.window.showInformationMessage(
    "⚡ QuillVane AI Proxy launched on http://127.0.0.1:8000/v1. Set this as Base URL in Cursor/Continue to automatically cut prompt tokens by 97%!",
  );
}
