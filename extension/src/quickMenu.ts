// The quick menu behind the status-bar entry.
import * as vscode from "vscode";
import { installBackend } from "./backend/backendInstall";
import { getQuillvaneBin } from "./backend/backendLocation";
import { showBackendFound } from "./statusBar";
import { checkHardwareHealth } from "./hardwareHealth";
import { autoConfigureAIEnvironments } from "./mcp/registration";
import { removeMCPRegistration } from "./mcp/removalCommand";
import { launchProxyGateway } from "./proxyGateway";
import { repairIssue } from "./repair";
import { sliceActiveFile } from "./slicing";

// First while the backend tool is not found.
const installItem: vscode.QuickPickItem = {
  label: "$(cloud-download) Install the quillvane Tool",
  description: "The backend tool was not found on this machine",
  detail: "Installs quillvane-ai with uv, pipx or pip in a terminal",
};

const items: vscode.QuickPickItem[] = [
  {
    label: "$(graph) Slice Context for Active File",
    description: "Extract sub-1,200 token CPG reachability closure",
    detail: "Runs in-memory Tree-sitter graph knapsack slicing on active file",
  },
  {
    label: "$(clippy) Copy Sliced Context to Clipboard",
    description: "Packs sub-1,200 token prompt ready for Cursor/Claude/Copilot",
    detail: "Instant copy without full file bloat",
  },
  {
    label: "$(tools) Autonomous Repair with Local Ollama",
    description: "Zero-cloud bug repair using edge model (Qwen2.5-Coder)",
    detail: "Solves issue and displays unified diff patch",
  },
  {
    label: "$(dashboard) Check Hardware Health & VRAM",
    description: "Inspect RTX 3050 Laptop GPU / VRAM and /dev/shm tmpfs",
    detail: "Validates edge hardware headroom before running models",
  },
  {
    label: "$(plug) Auto-Configure Claude Desktop & Cursor MCP",
    description: "Zero-click integration into local AI environments",
    detail: "Automatically writes quillvane definitions into Claude Desktop & Cursor",
  },
  {
    label: "$(trash) Remove MCP Registration",
    description: "Take back the MCP entries QuillVane wrote",
    detail: "Removes only the entries still exactly as QuillVane wrote them",
  },
  {
    label: "$(server) Launch Transparent AI Proxy (Port 8000)",
    description: "Auto-slice prompts for Cursor, Continue.dev, and Ollama",
    detail: "Zero-touch OpenAI-compatible gateway (cuts prompt tokens by 97.1%)",
  },
];

// Completes when the chosen action completes, at once when dismissed. The
// first label text that the pick contains decides.
export async function showQuickMenu(output: vscode.OutputChannel): Promise<void> {
  const found = getQuillvaneBin() !== undefined;
  // The status bar catches up with a tool installed or removed meanwhile.
  showBackendFound(found);
  const shown = found ? items : [installItem, ...items];
  const picked = await vscode.window.showQuickPick(shown, { placeHolder: "Select a QuillVane Action" });
  if (!picked) return;
  const actions: [string, () => Promise<unknown>][] = [
    ["Install the quillvane Tool", () => installBackend(output)],
    ["Slice Context for Active File", () => sliceActiveFile(output)],
    ["Copy Sliced Context", () => sliceActiveFile(output, true)],
    ["Autonomous Repair", () => repairIssue(output)],
    ["Check Hardware Health", () => checkHardwareHealth(output)],
    ["Auto-Configure Claude Desktop", () => autoConfigureAIEnvironments(output)],
    ["Remove MCP Registration", () => removeMCPRegistration(output)],
    ["Launch Transparent AI Proxy", () => launchProxyGateway()],
  ];
  const action = actions.find(([text]) => picked.label.includes(text));
  if (action) await action[1]();
}
