// The Control Center sidebar view: a fixed summary card and five buttons that
// run the same actions as their commands.
import * as vscode from "vscode";
import { checkHardwareHealth } from "./hardwareHealth";
import { autoConfigureAIEnvironments } from "./mcp/registration";
import { repairIssue } from "./repair";
import { sliceActiveFile } from "./slicing";

export class QuillVaneViewProvider implements vscode.WebviewViewProvider {
  constructor(
    private readonly _extensionUri: vscode.Uri,
    private readonly _output: vscode.OutputChannel,
  ) {}

  resolveWebviewView(webviewView: vscode.WebviewView): void {
    webviewView.webview.options = { enableScripts: true, localResourceRoots: [this._extensionUri] };
    webviewView.webview.html = this._getHtmlForWebview();
    webviewView.webview.onDidReceiveMessage(async (message) => {
      const type = (message as { type?: unknown } | null)?.type;
      switch (type) {
        case "slice":
          await sliceActiveFile(this._output);
          break;
        case "copy":
          await sliceActiveFile(this._output, true);
          break;
        case "health":
          await checkHardwareHealth(this._output);
          break;
        case "repair":
          await repairIssue(this._output);
          break;
        case "mcp":
          await autoConfigureAIEnvironments(this._output);
          break;
      }
    });
  }

  _getHtmlForWebview(): string {
    return `<!DOCTYPE html>
<html lang="en">
<head>
  <meta charset="UTF-8">
  <meta name="viewport" content="width=device-width, initial-scale=1.0">
  <title>QuillVane Control Center</title>
  <style>
    body {
      font-family: var(--vscode-font-family);
      color: var(--vscode-foreground);
      padding: 12px;
      font-size: 13px;
    }
    .header {
      display: flex;
      align-items: center;
      gap: 8px;
      margin-bottom: 16px;
      border-bottom: 1px solid var(--vscode-sideBarSectionHeader-border);
      padding-bottom: 8px;
    }
    .title {
      font-size: 14px;
      font-weight: 600;
      color: var(--vscode-textLink-foreground);
    }
    .badge {
      background: var(--vscode-badge-background);
      color: var(--vscode-badge-foreground);
      padding: 2px 6px;
      border-radius: 10px;
      font-size: 11px;
    }
    .card {
      background: var(--vscode-editor-background);
      border: 1px solid var(--vscode-widget-border);
      border-radius: 6px;
      padding: 10px;
      margin-bottom: 12px;
    }
    .meta-row {
      display: flex;
      justify-content: space-between;
      margin: 4px 0;
      font-size: 12px;
    }
    .meta-val {
      font-family: monospace;
      color: var(--vscode-textPreformat-foreground);
    }
    .btn {
      width: 100%;
      background: var(--vscode-button-background);
      color: var(--vscode-button-foreground);
      border: none;
      border-radius: 4px;
      padding: 8px 12px;
      margin-top: 6px;
      font-weight: 500;
      cursor: pointer;
      display: flex;
      align-items: center;
      justify-content: center;
      gap: 6px;
    }
    .btn:hover {
      background: var(--vscode-button-hoverBackground);
    }
    .btn-secondary {
      background: var(--vscode-button-secondaryBackground);
      color: var(--vscode-button-secondaryForeground);
    }
    .btn-secondary:hover {
      background: var(--vscode-button-secondaryHoverBackground);
    }
  </style>
</head>
<body>
  <div class="header">
    <span class="title">QuillVane Engine</span>
    <span class="badge">&lt; 1,200 Tokens</span>
  </div>
  <div class="card">
    <div class="meta-row"><span>Hardware:</span><span class="meta-val">RTX 3050 (4GB)</span></div>
    <div class="meta-row"><span>CPG Graph:</span><span class="meta-val">In-Memory AST</span></div>
    <div class="meta-row"><span>Token Budget:</span><span class="meta-val">1,200 max</span></div>
    <div class="meta-row"><span>Daemon:</span><span class="meta-val">0 (Serverless)</span></div>
  </div>
  <button class="btn" onclick="send('slice')">⚡ Slice Active File Context</button>
  <button class="btn btn-secondary" onclick="send('copy')">📋 Copy Sliced Context</button>
  <button class="btn btn-secondary" onclick="send('repair')">🛠️ Autonomous Bug Repair</button>
  <button class="btn btn-secondary" onclick="send('health')">📊 GPU &amp; VRAM Status</button>
  <button class="btn btn-secondary" onclick="send('mcp')">🔌 Setup MCP Config</button>
  <script>
    const vscode = acquireVsCodeApi();
    function send(type) {
      vscode.postMessage({ type: type });
    }
  </script>
</body>
</html>`;
  }
}
