// Reports GPU and video-memory health from the backend tool's hardware report,
// and keeps what the last report in this window said, for the Control Center.
import * as vscode from "vscode";
import { getQuillvaneBin } from "./backend/backendLocation";
import { reportBackendMissing } from "./backend/backendMissing";
import { hardwareFields, hardwareSummary } from "./core/hardwareFields";
import { runTool } from "./backend/runTool";

// Undefined before the first report and after a failed one. Lives as long as
// the extension host's copy of this module.
let hardware: string | undefined;
const hardwareChanged = new vscode.EventEmitter<void>();
export const onDidChangeHardware = hardwareChanged.event;

export function lastHardware(): string | undefined {
  return hardware;
}

// Completes as soon as the report has been requested.
export async function checkHardwareHealth(output: vscode.OutputChannel): Promise<void> {
  const tool = getQuillvaneBin();
  if (tool === undefined) {
    void reportBackendMissing();
    return;
  }
  output.appendLine("[Health] Checking Hardware & GPU VRAM...");
  void readHardware(output, tool).then((report) => {
    if (report.ok) showHardwareInfo(output, report.stdout);
    else void vscode.window.showWarningMessage(`Could not retrieve hardware status: ${report.reason}`);
  });
}

// Runs `tool info` and keeps what it says; a failure is logged.
export async function readHardware(
  output: vscode.OutputChannel,
  tool: string,
): Promise<{ ok: true; stdout: string } | { ok: false; reason: string }> {
  const result = await runTool(tool, ["info"]);
  if (result.error) {
    const reason = result.stderr || result.error.message;
    output.appendLine(`[Error] ${reason}`);
    setHardware(undefined);
    return { ok: false, reason };
  }
  setHardware(hardwareSummary(result.stdout));
  return { ok: true, stdout: result.stdout };
}

function setHardware(value: string | undefined): void {
  hardware = value;
  hardwareChanged.fire();
}

export function showHardwareInfo(output: vscode.OutputChannel, report: string): void {
  output.appendLine(report);
  output.show(true);
  const { device, vram } = hardwareFields(report);
  void vscode.window
    .showInformationMessage(`QuillVane Hardware Status: ${device} | ${vram}`, "View Full Telemetry")
    .then((choice) => {
      if (choice === "View Full Telemetry") output.show();
    });
}
