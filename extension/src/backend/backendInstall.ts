// Installs quillvane-ai with the first installer that applies, as an editor
// task whose terminal the user watches, and finds the program again when it
// has ended, without a reload.
import * as os from "os";
import * as vscode from "vscode";
import { getQuillvaneBin } from "./backendLocation";
import { answersCheck, foundText, offerLocate } from "./backendLocate";
import { installerChoice } from "./core/installerChoice";
import { isExecutable, resolveProgram } from "./runTool";
import { followBackend } from "../backendChanges";
import { showBackendFound } from "../statusBar";

const installTaskName = "Install quillvane-ai";

// Completes once the task has started; what follows its end is shown then.
export async function installBackend(output: vscode.OutputChannel): Promise<void> {
  const command = installerChoice({
    platform: process.platform,
    python: vscode.workspace.getConfiguration("quillvane").inspect<unknown>("pythonPath")?.globalValue,
    findProgram,
  });
  if (!command) {
    offerLocate(
      vscode.window.showErrorMessage(
        "QuillVane found neither uv nor pipx to install quillvane-ai. Install one of them, or pick the quillvane program with Locate…",
        "Locate…",
      ),
    );
    return;
  }
  // Started in the home folder, not the workspace: `python -m pip` would run
  // a repository's own pip module first, and uv reads a project's settings.
  const execution = new vscode.ProcessExecution(command.program, command.args, { cwd: os.homedir() });
  const task = new vscode.Task(
    { type: "quillvane" },
    vscode.TaskScope.Global,
    installTaskName,
    "QuillVane",
    execution,
    [],
  );
  task.presentationOptions = { reveal: vscode.TaskRevealKind.Always, panel: vscode.TaskPanelKind.Dedicated };
  output.appendLine(`[Install] ${[command.program, ...command.args].join(" ")}`);

  let started: vscode.TaskExecution | undefined;
  const ended = vscode.tasks.onDidEndTaskProcess((event) => {
    if (started === undefined || event.execution !== started) return;
    ended.dispose();
    void afterInstall(output, event.exitCode);
  });
  try {
    started = await vscode.tasks.executeTask(task);
  } catch (error) {
    ended.dispose();
    void vscode.window.showErrorMessage(
      `QuillVane could not run the task ${installTaskName}: ${(error as Error).message}`,
    );
  }
}

async function afterInstall(output: vscode.OutputChannel, exitCode: number | undefined): Promise<void> {
  // No status means the user stopped the task; the terminal says so.
  if (exitCode === undefined) {
    output.appendLine(`[Install] ${installTaskName} was stopped.`);
    return;
  }
  if (exitCode !== 0) {
    void vscode.window.showErrorMessage(
      `Installing quillvane-ai failed (exit status ${exitCode}). See the terminal for details.`,
    );
    return;
  }
  const program = getQuillvaneBin();
  if (program === undefined) {
    offerLocate(
      vscode.window.showWarningMessage(
        "quillvane-ai was installed, but QuillVane cannot find the quillvane program. Pick it with Locate…",
        "Locate…",
      ),
    );
    return;
  }
  showBackendFound(true);
  if (!(await answersCheck(program))) return;
  void vscode.window.showInformationMessage(foundText(program));
  followBackend(output);
}

// A bare name along PATH (never the working folder), or a full path that
// names a program.
function findProgram(program: string): string | undefined {
  const found = resolveProgram(program);
  return found !== undefined && isExecutable(found) ? found : undefined;
}
