// The command that takes back every MCP entry our passes wrote.
import * as vscode from "vscode";
import { registrationLockPath } from "./core/recordLocation";
import { removeRegistrations } from "./removal";
import { endRegistrationWork, offerOutput, openRegistrationRecord } from "./registration";
import { userWaitSeconds, waitForRegistrationLock } from "./registrationLockWait";

export async function removeMCPRegistration(output: vscode.OutputChannel): Promise<void> {
  try {
    await remove(output);
  } finally {
    endRegistrationWork();
  }
}

async function remove(output: vscode.OutputChannel): Promise<void> {
  const log = (line: string) => output.appendLine(line);
  const record = openRegistrationRecord(log);
  let summary = { removed: [] as string[], left: [] as string[] };
  // `why` follows the words "the MCP registration".
  const fail = (why: string) => {
    log(`[QuillVane] Could not remove the MCP registration${why}`);
    void vscode.window.showErrorMessage(`QuillVane could not remove its MCP registration${why}`);
  };
  if (record) {
    let lock;
    try {
      lock = await waitForRegistrationLock(registrationLockPath(record.file), false);
    } catch (error) {
      return fail(`: ${(error as Error).message}`);
    }
    if (!lock) return fail(`: another editor window was still registering it after ${userWaitSeconds} seconds.`);
    try {
      summary = removeRegistrations(record, log);
    } catch (error) {
      return fail(` recorded in ${record.file}: ${(error as Error).message}`);
    } finally {
      lock.release();
    }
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
