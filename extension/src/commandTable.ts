// The command identifiers and the handlers they run, in registration order.
import * as vscode from "vscode";
import { installBackend } from "./backend/backendInstall";
import { locateBackend } from "./backend/backendLocate";
import { checkHardwareHealth } from "./hardwareHealth";
import { autoConfigureAIEnvironments } from "./mcp/registration";
import { removeMCPRegistration } from "./mcp/removalCommand";
import { launchProxyGateway } from "./proxyGateway";
import { showQuickMenu } from "./quickMenu";
import { repairIssue } from "./repair";
import { sliceActiveFile } from "./slicing";

// Each command yields its handler's result: the slice commands the tool's
// output, the others nothing.
export function commandTable(output: vscode.OutputChannel): [string, () => Promise<unknown>][] {
  return [
    ["quillvane.quickMenu", () => showQuickMenu(output)],
    ["quillvane.sliceActiveFile", () => sliceActiveFile(output)],
    ["quillvane.copySlicedContext", () => sliceActiveFile(output, true)],
    ["quillvane.hardwareHealth", () => checkHardwareHealth(output)],
    ["quillvane.repairIssue", () => repairIssue(output)],
    ["quillvane.configureMCP", () => autoConfigureAIEnvironments(output)],
    ["quillvane.removeMCPRegistration", () => removeMCPRegistration(output)],
    ["quillvane.launchProxy", () => launchProxyGateway()],
    ["quillvane.installBackend", () => installBackend(output)],
    ["quillvane.locateBackend", () => locateBackend()],
  ];
}
