// Run by the editor once the extension is uninstalled (the manifest's
// vscode:uninstall script), with the editor's own Node, no editor API and a
// few seconds to live: takes back every MCP entry the record says we wrote.
// It never throws; what it prints is seen by nobody but a curious reader of
// the editor's logs.
import { removeRegistrations } from "./removal";
import { registrationRecordPath } from "./core/recordLocation";
import { RegistrationRecord } from "./registrationRecord";

const log = (line: string) => console.log(line);
try {
  const file = registrationRecordPath({ platform: process.platform, env: process.env });
  if (file !== undefined) removeRegistrations(new RegistrationRecord(file, log), log);
} catch (error) {
  log(`[QuillVane] Could not remove the MCP registration: ${(error as Error).message}`);
}
