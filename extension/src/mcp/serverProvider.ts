// Lists `quillvane mcp` in the editor's own MCP server list, on editors that
// have the API for it. The definition lives in the editor's memory only, never
// in a settings file, so it can name the program by the absolute path found on
// this machine without that path reaching other machines through sync.
import * as path from "path";
import * as vscode from "vscode";
import { getQuillvaneBin } from "../backend/backendLocation";
import { onDidChangeBackend } from "../backendChanges";
import { reportBackendMissing } from "../backend/backendMissing";
import { openConfigFile } from "./clientConfigFile";
import { holdsOurServer } from "./core/editorListFile";
import { batchFileRefusal, isBatchFile } from "../backend/core/batchFile";
import { hasMcpServerApi, mcpServerApi, McpStdioServerDefinition } from "./serverApi";

// The provider id the manifest contributes.
const providerId = "quillvane.mcpServers";
// Relative to the first workspace folder; a path that path.join turns into the
// system's own.
const workspaceFile = ".vscode/mcp.json";
// The folder too: the editor drops a file's own event when its folder goes in
// the same moment (deleted, or moved away or in whole), and reports the folder.
const watchedPaths = "{.vscode,.vscode/mcp.json}";

// A failure to register costs the editor's list only, never the activation.
export function registerMcpServerProvider(context: vscode.ExtensionContext, output: vscode.OutputChannel): void {
  if (!hasMcpServerApi(vscode.version)) return;
  try {
    const api = mcpServerApi();
    const version = (context.extension.packageJSON as { version: string }).version;
    const changed = new vscode.EventEmitter<void>();
    context.subscriptions.push(changed);
    const fire = () => changed.fire();
    // The workspace's file decides the list too. Its watcher takes the editor
    // milliseconds to set up, so it comes with the editor's first request for
    // the list instead of with activation: until then, no change matters.
    let watching = false;
    const watchWorkspaceFile = () => {
      if (watching) return;
      watching = true;
      const folder = vscode.workspace.workspaceFolders?.[0];
      if (!folder) return;
      const watcher = vscode.workspace.createFileSystemWatcher(new vscode.RelativePattern(folder, watchedPaths));
      context.subscriptions.push(
        watcher,
        watcher.onDidCreate(fire),
        watcher.onDidChange(fire),
        watcher.onDidDelete(fire),
      );
    };
    context.subscriptions.push(
      api.lm.registerMcpServerDefinitionProvider(providerId, {
        onDidChangeMcpServerDefinitions: changed.event,
        provideMcpServerDefinitions: () => {
          watchWorkspaceFile();
          const command = getQuillvaneBin();
          if (command === undefined || inWorkspaceFile()) return [];
          return [new api.McpStdioServerDefinition("QuillVane", command, ["mcp"], {}, version)];
        },
        resolveMcpServerDefinition: (server) => resolve(server),
      }),
    );
    // A new setting, or a program just installed.
    context.subscriptions.push(onDidChangeBackend(fire));
  } catch (error) {
    output.appendLine(`[QuillVane] Could not add the MCP server to the editor's list: ${(error as Error).message}`);
  }
}

// The program is looked up again at each start, as the commands do, since the
// setting or PATH may have changed since the list was made. While none is
// found nothing is listed: a bare name would only fail to start.
function resolve(server: McpStdioServerDefinition): McpStdioServerDefinition | undefined {
  const command = getQuillvaneBin();
  if (command === undefined) {
    void reportBackendMissing();
    return undefined;
  }
  if (isBatchFile(command)) {
    void vscode.window.showErrorMessage(batchFileRefusal(command));
    return undefined;
  }
  server.command = command;
  return server;
}

// Whether the first workspace folder's .vscode/mcp.json already lists our
// server; a file that cannot be read lists none.
function inWorkspaceFile(): boolean {
  const folder = vscode.workspace.workspaceFolders?.[0];
  if (!folder) return false;
  // Read as the registration pass reads it: a repository may put a FIFO or a
  // link out of the workspace there, and a blocked read would hang the host.
  try {
    return holdsOurServer(openConfigFile(path.join(folder.uri.fsPath, workspaceFile), folder.uri.fsPath).text);
  } catch {
    return false;
  }
}
