// Run by the editor once the extension is uninstalled (the manifest's
// vscode:uninstall script), with the editor's own Node, no editor API and a
// few seconds to live: takes back every MCP entry the record says we wrote.
// It never throws; what it prints is seen by nobody but a curious reader of
// the editor's logs.
import { registrationLockPath, registrationRecordPath } from "./core/recordLocation";
import { removeRegistrations } from "./removal";
import { acquireRegistrationLock } from "./registrationLock";
import { RegistrationRecord } from "./registrationRecord";

const log = (line: string) => console.log(line);

async function uninstall(): Promise<void> {
  const file = registrationRecordPath({ platform: process.platform, env: process.env });
  if (file === undefined) return;
  // A pass holds the lock well under a second; better an entry left than one
  // removed while another window writes the same files.
  const lock = await acquireRegistrationLock(registrationLockPath(file), 3_000);
  if (!lock) {
    log("[QuillVane] Removed no MCP registration: another editor window held the registration lock for 3 seconds.");
    return;
  }
  try {
    removeRegistrations(new RegistrationRecord(file, log), log);
  } finally {
    lock.release();
  }
}

uninstall().catch((error: unknown) =>
  log(`[QuillVane] Could not remove the MCP registration: ${(error as Error).message}`),
);
