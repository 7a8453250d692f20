// The command that takes back every MCP entry our passes wrote.
import * as vscode from "vscode";
import { removeRegistrations } from "./removal";
import { offerOutput, openRegistrationRecord } from "./registration";

export async function removeMCPRegistration(output: vscode.OutputChannel): Promise<void> {
  const log = (line: string) => output.appendLine(line);
  const record = openRegistrationRecord(log);
  let summary = { removed: [] as string[], left: [] as string[] };
  try {
    if (record) summary = removeRegistrations(record, log);
  } catch (error) {
    const reason = `${record?.file ?? ""}: ${(error as Error).message}`;
    log(`[QuillVane] Could not remove the MCP registration recorded in ${reason}`);
    void vscode.window.showErrorMessage(`QuillVane could not remove its MCP registration recorded in ${reason}`);
    return;
  }
  const { removed, left } = summary;
  if (removed.length > 0) {
    void vscode.window
      .showInformationMessage(
        `QuillVane removed its MCP server from ${removed.length} location(s). It is registered again at the next start unless quillvane.autoRegisterMCP is off.`,
        "Turn Off",
        "View Output",
      )
      .then((choice) => {
        if (choice === "View Output") output.show();
        if (choice === "Turn Off") {
          return vscode.workspace
            .getConfiguration("quillvane")
            .update("autoRegisterMCP", false, vscode.ConfigurationTarget.Global);
        }
        return undefined;
      });
  }
  if (left.length > 0) {
    offerOutput(
      output,
      vscode.window.showWarningMessage(
        `QuillVane left ${left.length} location(s) as they were. See the output for details.`,
        "View Output",
      ),
    );
  }
  if (removed.length === 0 && left.length === 0) {
    void vscode.window.showInformationMessage("QuillVane has no MCP registration of its own to remove.");
  }
}
