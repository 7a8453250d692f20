// Reports GPU and video-memory health from the backend tool's hardware report.
import * as vscode from "vscode";
import { getQuillvaneBin } from "./backend/backendLocation";
import { reportBackendMissing } from "./backend/backendMissing";
import { hardwareFields } from "./core/hardwareFields";
import { runTool } from "./backend/runTool";

// Completes as soon as the report has been requested.
export async function checkHardwareHealth(output: vscode.OutputChannel): Promise<void> {
  const tool = getQuillvaneBin();
  if (tool === undefined) {
    void reportBackendMissing();
    return;
  }
  output.appendLine("[Health] Checking Hardware & GPU VRAM...");
  void runTool(tool, ["info"]).then((result) => {
    if (result.error) {
      const reason = result.stderr || result.error.message;
      void vscode.window.showWarningMessage(`Could not retrieve hardware status: ${reason}`);
      output.appendLine(`[Error] ${reason}`);
      return;
    }
    showHardwareInfo(output, result.stdout);
  });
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
