// The status-bar entry that opens the quick menu. While the backend tool is
// not found it keeps its text and takes the warning colours.
import * as vscode from "vscode";

const tooltip = "QuillVane: In-Memory AST Context Slicer (<1,200 Tokens)";
const missingTooltip = "QuillVane: the quillvane tool was not found";

let item: vscode.StatusBarItem | undefined;

// Shown as found until the finder, just after activation, says otherwise.
export function createStatusBar(): vscode.StatusBarItem {
  item = vscode.window.createStatusBarItem(vscode.StatusBarAlignment.Left, 100);
  item.command = "quillvane.quickMenu";
  item.text = "$(circuit-board) QuillVane";
  item.tooltip = tooltip;
  item.show();
  return item;
}

export function showBackendFound(found: boolean): void {
  if (!item) return;
  item.tooltip = found ? tooltip : missingTooltip;
  // The editor draws the matching foreground itself.
  item.backgroundColor = found ? undefined : new vscode.ThemeColor("statusBarItem.warningBackground");
}

export function disposeStatusBar(): void {
  item?.dispose();
  item = undefined;
}
