// How each run that changes AI clients' files waits for the registration
// lock in the editor: a start-up pass briefly (another window is doing the
// same work), a run the user asked for longer, with a notification while it
// waits.
import * as vscode from "vscode";
import { acquireRegistrationLock, RegistrationLock } from "./registrationLock";

export const userWaitSeconds = 30;

export async function waitForRegistrationLock(lockPath: string, quiet: boolean): Promise<RegistrationLock | undefined> {
  if (quiet) return acquireRegistrationLock(lockPath, 3_000);
  const lock = await acquireRegistrationLock(lockPath, 0);
  if (lock) return lock;
  return vscode.window.withProgress(
    {
      location: vscode.ProgressLocation.Notification,
      title: "QuillVane: waiting for another editor window to finish with the MCP registration…",
    },
    () => acquireRegistrationLock(lockPath, userWaitSeconds * 1000),
  );
}
