// The Control Center sidebar view: what this machine has (the backend, the
// hardware, the token budget, the AI clients that have our MCP server), and
// buttons that run the same actions as their commands.
import { randomBytes } from "crypto";
import * as vscode from "vscode";
import { checkBackend } from "./backend/backendCheck";
import { getQuillvaneBin } from "./backend/backendLocation";
import { onDidChangeBackend } from "./backendChanges";
import { BackendView, McpRowView, pageHtml, pageParts } from "./core/controlCenterPage";
import { displayPath } from "./core/displayPath";
import { homeFolder } from "./core/homeFolder";
import { groupedTokenBudget } from "./core/tokenBudget";
import { checkHardwareHealth, lastHardware, onDidChangeHardware, readHardware } from "./hardwareHealth";
import { registrationRecordPath } from "./mcp/core/recordLocation";
import { autoConfigureAIEnvironments, clientFiles, onDidEndRegistrationWork } from "./mcp/registration";
import { RegistrationReader } from "./mcp/registrationStates";
import { removeMCPRegistration } from "./mcp/removalCommand";
import { hasMcpServerApi } from "./mcp/serverApi";
import { repairIssue } from "./repair";
import { sliceActiveFile } from "./slicing";

export class QuillVaneViewProvider implements vscode.WebviewViewProvider {
  private view: vscode.WebviewView | undefined;
  private backend: BackendView = { kind: "missing" };
  // The program the last check was for; null before the first.
  private checkedProgram: string | undefined | null = null;
  private checks = 0;
  private rows: McpRowView[] | undefined;
  private readonly reader = new RegistrationReader();
  private reading = false;
  private readRequests = 0;

  constructor(
    private readonly _extensionUri: vscode.Uri,
    private readonly _output: vscode.OutputChannel,
  ) {}

  resolveWebviewView(webviewView: vscode.WebviewView): void {
    this.view = webviewView;
    const webview = webviewView.webview;
    webview.options = { enableScripts: true, localResourceRoots: [this._extensionUri] };
    webview.html = this._getHtmlForWebview();
    const subscriptions = [
      webview.onDidReceiveMessage((message) => this.receive(message)),
      webviewView.onDidChangeVisibility(() => {
        if (webviewView.visible) this.shown();
      }),
      // A new setting, Install or Locate…: the program may be another, or a new version.
      onDidChangeBackend(() => {
        if (webviewView.visible) this.check(getQuillvaneBin());
      }),
      onDidChangeHardware(() => this.post()),
      onDidEndRegistrationWork(() => this.readRegistrations()),
      vscode.workspace.onDidChangeConfiguration((event) => {
        if (event.affectsConfiguration("quillvane.tokenBudget")) this.post();
      }),
    ];
    webviewView.onDidDispose(() => {
      for (const s of subscriptions) s.dispose();
      if (this.view === webviewView) this.view = undefined;
    });
    this.shown();
  }

  _getHtmlForWebview(): string {
    return pageHtml(randomBytes(16).toString("hex"), this.parts());
  }

  private async receive(message: unknown): Promise<void> {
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
      case "register":
        await autoConfigureAIEnvironments(this._output);
        break;
      case "remove":
        await removeMCPRegistration(this._output);
        break;
      case "install":
        await vscode.commands.executeCommand("quillvane.installBackend");
        break;
      case "locate":
        await vscode.commands.executeCommand("quillvane.locateBackend");
        break;
    }
  }

  // The program is checked when the view is first shown and when another is
  // found; the clients' files are read each time.
  private shown(): void {
    const program = getQuillvaneBin();
    if (this.checkedProgram === null || program !== this.checkedProgram) this.check(program);
    this.readRegistrations();
  }

  // Starts the program as an MCP server for its version and, while the
  // hardware is unknown, has it report that too.
  private check(program: string | undefined): void {
    this.checkedProgram = program;
    const check = ++this.checks;
    if (program === undefined) {
      this.backend = { kind: "missing" };
      this.post();
      return;
    }
    const shown = displayPath(program, homeFolder(process.env), process.platform);
    this.backend = { kind: "checking", path: shown };
    this.post();
    void checkBackend(program).then((answer) => {
      // A later check speaks for a later program.
      if (check !== this.checks) return;
      this.backend = answer.ok
        ? { kind: "answered", path: shown, version: answer.version }
        : { kind: "failed", path: shown, reason: answer.reason };
      this.post();
    });
    if (lastHardware() === undefined) void readHardware(this._output, program);
  }

  // One read at a time; requests during a read make one more read after it.
  private readRegistrations(): void {
    this.readRequests++;
    if (this.reading) return;
    this.reading = true;
    void (async () => {
      try {
        for (;;) {
          const requests = this.readRequests;
          this.rows = await this.readRows();
          this.post();
          if (requests === this.readRequests) break;
        }
      } catch (error) {
        this._output.appendLine(`[QuillVane] Could not read the MCP registrations: ${(error as Error).message}`);
      } finally {
        this.reading = false;
      }
    })();
  }

  private async readRows(): Promise<McpRowView[]> {
    const program = getQuillvaneBin();
    // With no program found, an entry is judged against the bare name.
    const candidates = clientFiles(program ?? "quillvane");
    const record = registrationRecordPath({ platform: process.platform, env: process.env });
    const { rows, inWorkspaceFile } = await this.reader.read(candidates, record);
    if (!hasMcpServerApi(vscode.version)) return rows;
    let state = "Listed";
    if (inWorkspaceFile) state = "Not listed (in .vscode/mcp.json)";
    else if (program === undefined) state = "Not listed (quillvane not found)";
    return [...rows, { name: "VS Code (editor list)", state, tooltip: "The editor's own MCP server list" }];
  }

  private parts() {
    const budget = groupedTokenBudget(vscode.workspace.getConfiguration("quillvane").get("tokenBudget", 1200));
    return pageParts({ backend: this.backend, hardware: lastHardware(), budget }, this.rows);
  }

  private post(): void {
    void this.view?.webview.postMessage({ type: "parts", ...this.parts() });
  }
}
