// Registers the backend tool as an MCP server with the AI clients found on
// this machine and in the open workspace.
import * as fs from "fs";
import * as path from "path";
import * as vscode from "vscode";
import { openConfigFile, replaceConfigFile } from "./clientConfigFile";
import { mcpCandidates } from "./core/mcpCandidates";
import { addServerEntry } from "./core/mcpEntry";
import { resolveProgram } from "./runTool";

// All file work is synchronous, so a quiet pass is complete on return. A file
// is only ever written to add our entry; one that cannot take it is named in a
// "Skipping" line and left as it was.
export async function autoConfigureAIEnvironments(output: vscode.OutputChannel, quiet = false): Promise<void> {
  const folders = vscode.workspace.workspaceFolders;
  const candidates = mcpCandidates({
    platform: process.platform,
    env: process.env,
    workspaceRoot: folders && folders.length > 0 ? folders[0].uri.fsPath : undefined,
    packages: windowsPackages(process.env.LOCALAPPDATA),
  });
  const configuredPaths: string[] = [];
  let skipped = 0;
  for (const candidate of candidates) {
    // A missing folder means the client is absent; we never create one.
    if (!fs.existsSync(path.dirname(candidate.path))) continue;
    try {
      const file = openConfigFile(candidate.path, candidate.within);
      const edit = addServerEntry(file.text, candidate.serversKey, "quillvane", candidate.entry);
      if (edit.kind === "present") continue;
      if (edit.kind === "unusable") throw new Error(edit.reason);
      replaceConfigFile(file, edit.text);
      configuredPaths.push(candidate.path);
      output.appendLine(`[QuillVane] Auto-registered MCP server in: ${candidate.path}`);
    } catch (error) {
      output.appendLine(`[QuillVane] Skipping ${candidate.path}: ${(error as Error).message}`);
      skipped++;
    }
  }
  if (quiet) return;
  if (configuredPaths.length > 0) {
    offerOutput(
      output,
      vscode.window.showInformationMessage(
        `🎉 QuillVane successfully configured for Claude Desktop & Cursor (${configuredPaths.length} locations)!`,
        "View Output",
      ),
    );
    // The entry names the tool by its bare name, so a client finds it only on
    // PATH; pip on Windows often puts it in a Scripts folder that is not.
    if (resolveProgram("quillvane") === undefined) {
      offerOutput(
        output,
        vscode.window.showWarningMessage(
          "QuillVane registered quillvane by name, but it is not on PATH: AI clients will not start it until its folder is on PATH.",
          "View Output",
        ),
      );
    }
  }
  // A pass that skipped files must not read as a success.
  if (skipped > 0) {
    offerOutput(
      output,
      vscode.window.showWarningMessage(
        `QuillVane could not configure ${skipped} location(s). See the output for details.`,
        "View Output",
      ),
    );
  }
  if (configuredPaths.length === 0 && skipped === 0) {
    void vscode.window.showInformationMessage("QuillVane MCP is already configured in all active AI environments.");
  }
}

// The names in %LOCALAPPDATA%\Packages on Windows; none elsewhere. A folder
// that cannot be listed holds no client we could reach, like a missing one.
function windowsPackages(localAppData: string | undefined): string[] {
  if (process.platform !== "win32" || !localAppData) return [];
  try {
    return fs.readdirSync(path.join(localAppData, "Packages"));
  } catch {
    return [];
  }
}

// Reveals the channel when the message's "View Output" button is picked.
function offerOutput(output: vscode.OutputChannel, shown: Thenable<string | undefined>): void {
  void shown.then((choice) => {
    if (choice === "View Output") output.show();
  });
}
