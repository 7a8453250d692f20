// A small stand-in for the editor's API module, for tests in plain Node. It
// records what the extension shows and registers, and lets a test choose the
// user's answers. `reset()` starts every test from a clean editor. The output
// channel implements the editor's own interface, so a fake channel that drifts
// from the API fails to compile.
import { spawn } from "child_process";
import type * as vscode from "vscode";

export class Uri {
  constructor(
    readonly fsPath: string,
    readonly scheme = "file",
  ) {}
  static file(fsPath: string): Uri {
    return new Uri(fsPath);
  }
}

export enum StatusBarAlignment {
  Left = 1,
  Right = 2,
}
export enum ProgressLocation {
  SourceControl = 1,
  Window = 10,
  Notification = 15,
}
export enum ConfigurationTarget {
  Global = 1,
  Workspace = 2,
  WorkspaceFolder = 3,
}
export enum ViewColumn {
  Beside = -2,
  Active = -1,
}

export enum TaskScope {
  Global = 1,
  Workspace = 2,
}
export enum TaskRevealKind {
  Always = 1,
  Silent = 2,
  Never = 3,
}
export enum TaskPanelKind {
  Shared = 1,
  Dedicated = 2,
  New = 3,
}

export class ThemeColor {
  constructor(readonly id: string) {}
}

export class ProcessExecution {
  constructor(
    readonly process: string,
    readonly args: string[],
    readonly options?: { cwd?: string },
  ) {}
}

export class Task {
  presentationOptions: { reveal?: TaskRevealKind; panel?: TaskPanelKind } = {};
  constructor(
    readonly definition: { type: string },
    readonly scope: TaskScope | { uri: Uri },
    readonly name: string,
    readonly source: string,
    readonly execution?: ProcessExecution | { kind: string },
    readonly problemMatchers?: string[],
  ) {}
}

export interface FakeTaskExecution {
  task: Task;
}

// The extension's global state: values by key, kept for as long as the test
// keeps the object, as the editor keeps them across windows.
export class Memento {
  private readonly values = new Map<string, unknown>();
  keys(): readonly string[] {
    return [...this.values.keys()];
  }
  get<T>(key: string, defaultValue?: T): T | undefined {
    return this.values.has(key) ? (this.values.get(key) as T) : defaultValue;
  }
  update(key: string, value: unknown): Promise<void> {
    if (value === undefined) this.values.delete(key);
    else this.values.set(key, value);
    return Promise.resolve();
  }
}

export interface RecordedDisposable {
  what: string;
  disposed: boolean;
  dispose(): void;
}

// The editor's version; the pinned API's unless a test sets another.
export let version = "1.80.0";
export function setVersion(value: string): void {
  version = value;
}

// Listeners of one event; each subscription is a recorded disposable, and a
// disposed one hears nothing more.
function listeners<T>(what: string) {
  const all = new Set<(value: T) => unknown>();
  return {
    event: (listener: (value: T) => unknown): RecordedDisposable => {
      all.add(listener);
      const d = disposable(`${what} listener`);
      const dispose = d.dispose.bind(d);
      d.dispose = () => {
        dispose();
        all.delete(listener);
      };
      return d;
    },
    fire: (value: T): void => {
      for (const listener of [...all]) listener(value);
    },
  };
}

export class EventEmitter<T> implements RecordedDisposable {
  readonly what = "event emitter";
  disposed = false;
  private readonly heard = listeners<T>("event");
  readonly event = (listener: (value: T) => unknown) => this.heard.event(listener);
  constructor() {
    recorded.disposables.push(this);
  }
  fire(value: T): void {
    if (!this.disposed) this.heard.fire(value);
  }
  dispose(): void {
    this.disposed = true;
  }
}

export class RelativePattern {
  constructor(
    readonly base: { uri: Uri } | Uri | string,
    readonly pattern: string,
  ) {}
}

export interface FakeWatcher extends RecordedDisposable {
  pattern: RelativePattern | string;
  onDidCreate(listener: (uri: Uri) => unknown): RecordedDisposable;
  onDidChange(listener: (uri: Uri) => unknown): RecordedDisposable;
  onDidDelete(listener: (uri: Uri) => unknown): RecordedDisposable;
  // What the editor reports for a file the watcher covers.
  report(kind: "create" | "change" | "delete", uri: Uri): void;
}

export class McpStdioServerDefinition {
  constructor(
    readonly label: string,
    public command: string,
    public args: string[] = [],
    public env: Record<string, string | number | null> = {},
    public version?: string,
  ) {}
}

export interface Notification {
  kind: "information" | "warning" | "error";
  message: string;
  buttons: string[];
}

export interface FakeChannel extends RecordedDisposable, vscode.OutputChannel {
  // What was written, one entry per call; the extension writes whole lines.
  lines: string[];
  // preserveFocus of each show() call, in order.
  shows: (boolean | undefined)[];
}

export interface FakeStatusBarItem extends RecordedDisposable {
  alignment: StatusBarAlignment | undefined;
  priority: number | undefined;
  text: string;
  tooltip: string | undefined;
  command: string | undefined;
  backgroundColor: ThemeColor | undefined;
  visible: boolean;
  show(): void;
}

export interface FakeTerminal {
  name: string;
  env: { [key: string]: string | null | undefined } | undefined;
  shows: (boolean | undefined)[];
  texts: { text: string; addNewLine: boolean | undefined }[];
  show(preserveFocus?: boolean): void;
  sendText(text: string, addNewLine?: boolean): void;
}

export interface FakeDocument {
  uri: Uri;
  content: string | undefined;
  language: string | undefined;
}

export interface Progress {
  location: ProgressLocation;
  title: string | undefined;
  cancellable: boolean | undefined;
  done: boolean;
}

type Answer<T> = T | undefined | Promise<T | undefined>;

export const answers = {
  message: (_n: Notification): Answer<string> => undefined,
  quickPick: (_items: readonly { label: string }[], _options: unknown): Answer<{ label: string }> => undefined,
  inputBox: (_options: unknown): Answer<string> => undefined,
  openDialog: (_options: unknown): Answer<Uri[]> => undefined,
  // Lets a test make openTextDocument fail.
  openTextDocument: (_options: { content?: string; language?: string }): Error | undefined => undefined,
  // Lets a test make the clipboard refuse a write.
  clipboard: (_text: string): Error | undefined => undefined,
  // Lets a test make the MCP provider registration throw.
  registerMcpProvider: (_id: string): Error | undefined => undefined,
};

export const recorded = {
  notifications: [] as Notification[],
  quickPicks: [] as { items: readonly unknown[]; options: unknown }[],
  inputBoxes: [] as unknown[],
  openDialogs: [] as unknown[],
  tasks: [] as Task[],
  clipboard: undefined as string | undefined,
  documents: [] as FakeDocument[],
  shownDocuments: [] as { document: FakeDocument; options: unknown }[],
  terminals: [] as FakeTerminal[],
  channels: [] as FakeChannel[],
  statusBarItems: [] as FakeStatusBarItem[],
  commands: new Map<string, (...args: unknown[]) => unknown>(),
  providers: new Map<string, unknown>(),
  mcpProviders: new Map<string, unknown>(),
  watchers: [] as FakeWatcher[],
  progress: [] as Progress[],
  disposables: [] as RecordedDisposable[],
};

// Settings by full key ("quillvane.tokenBudget"); workspace values win over
// user values, as in the editor.
export const settings = {
  user: {} as Record<string, unknown>,
  workspace: {} as Record<string, unknown>,
};

function disposable(what: string): RecordedDisposable {
  const d: RecordedDisposable = {
    what,
    disposed: false,
    dispose() {
      d.disposed = true;
    },
  };
  recorded.disposables.push(d);
  return d;
}

function notify(kind: Notification["kind"], message: string, buttons: string[]): Promise<string | undefined> {
  const n = { kind, message, buttons };
  recorded.notifications.push(n);
  return Promise.resolve(answers.message(n));
}

export const window = {
  activeTextEditor: undefined as { document: { uri: Uri } } | undefined,
  createOutputChannel(name: string): FakeChannel {
    const channel: FakeChannel = Object.assign(disposable(`output channel ${name}`), {
      name,
      lines: [] as string[],
      shows: [] as (boolean | undefined)[],
      append(value: string) {
        channel.lines.push(value);
      },
      appendLine(value: string) {
        channel.lines.push(value);
      },
      replace(value: string) {
        channel.lines = [value];
      },
      clear() {
        channel.lines = [];
      },
      // The API's older overload takes a column first; only the flag is kept.
      show(columnOrPreserveFocus?: vscode.ViewColumn | boolean, preserveFocus?: boolean) {
        channel.shows.push(typeof columnOrPreserveFocus === "boolean" ? columnOrPreserveFocus : preserveFocus);
      },
      hide() {},
    });
    recorded.channels.push(channel);
    return channel;
  },
  createStatusBarItem(alignment?: StatusBarAlignment, priority?: number): FakeStatusBarItem {
    const item: FakeStatusBarItem = Object.assign(disposable("status bar item"), {
      alignment,
      priority,
      text: "",
      tooltip: undefined,
      command: undefined,
      backgroundColor: undefined,
      visible: false,
      show() {
        item.visible = true;
      },
    });
    recorded.statusBarItems.push(item);
    return item;
  },
  showQuickPick<T extends { label: string }>(items: readonly T[], options?: unknown): Promise<T | undefined> {
    recorded.quickPicks.push({ items, options });
    return Promise.resolve(answers.quickPick(items, options)) as Promise<T | undefined>;
  },
  showInputBox(options?: unknown): Promise<string | undefined> {
    recorded.inputBoxes.push(options);
    return Promise.resolve(answers.inputBox(options));
  },
  showOpenDialog(options?: unknown): Promise<Uri[] | undefined> {
    recorded.openDialogs.push(options);
    return Promise.resolve(answers.openDialog(options));
  },
  showInformationMessage(message: string, ...buttons: string[]) {
    return notify("information", message, buttons);
  },
  showWarningMessage(message: string, ...buttons: string[]) {
    return notify("warning", message, buttons);
  },
  showErrorMessage(message: string, ...buttons: string[]) {
    return notify("error", message, buttons);
  },
  withProgress<R>(
    options: { location: ProgressLocation; title?: string; cancellable?: boolean },
    task: (progress: unknown, token: unknown) => PromiseLike<R>,
  ): Promise<R> {
    const entry: Progress = {
      location: options.location,
      title: options.title,
      cancellable: options.cancellable,
      done: false,
    };
    recorded.progress.push(entry);
    const running = Promise.resolve(task({ report() {} }, { isCancellationRequested: false }));
    running.then(
      () => (entry.done = true),
      () => (entry.done = true),
    );
    return running;
  },
  showTextDocument(document: FakeDocument, options?: unknown) {
    recorded.shownDocuments.push({ document, options });
    return Promise.resolve({ document });
  },
  createTerminal(options: { name?: string; env?: { [key: string]: string | null | undefined } }): FakeTerminal {
    const terminal: FakeTerminal = {
      name: options.name ?? "",
      env: options.env,
      shows: [],
      texts: [],
      show(preserveFocus?: boolean) {
        terminal.shows.push(preserveFocus);
      },
      sendText(text: string, addNewLine?: boolean) {
        terminal.texts.push({ text, addNewLine });
      },
    };
    recorded.terminals.push(terminal);
    return terminal;
  },
  registerWebviewViewProvider(viewId: string, provider: unknown) {
    recorded.providers.set(viewId, provider);
    return disposable(`webview view provider ${viewId}`);
  },
};

type ConfigurationChange = { affectsConfiguration(section: string): boolean };
const configurationListeners = () => listeners<ConfigurationChange>("configuration");
let configurationChanges = configurationListeners();

// Tells the extension that the setting `key` ("quillvane.binaryPath") changed.
export function changeSetting(key: string): void {
  configurationChanges.fire({
    affectsConfiguration: (section: string) => key === section || key.startsWith(`${section}.`),
  });
}

export const workspace = {
  workspaceFolders: undefined as { uri: Uri; name: string; index: number }[] | undefined,
  onDidChangeConfiguration: (listener: (change: ConfigurationChange) => unknown) =>
    configurationChanges.event(listener),
  createFileSystemWatcher(pattern: RelativePattern | string): FakeWatcher {
    const created = listeners<Uri>("file created");
    const changed = listeners<Uri>("file changed");
    const deleted = listeners<Uri>("file deleted");
    const watcher: FakeWatcher = Object.assign(disposable("file system watcher"), {
      pattern,
      onDidCreate: created.event,
      onDidChange: changed.event,
      onDidDelete: deleted.event,
      report(kind: "create" | "change" | "delete", uri: Uri) {
        if (watcher.disposed) return;
        ({ create: created, change: changed, delete: deleted })[kind].fire(uri);
      },
    });
    recorded.watchers.push(watcher);
    return watcher;
  },
  getConfiguration(section?: string) {
    const full = (key: string) => (section ? `${section}.${key}` : key);
    return {
      get<T>(key: string, defaultValue: T): T {
        const k = full(key);
        if (k in settings.workspace) return settings.workspace[k] as T;
        if (k in settings.user) return settings.user[k] as T;
        return defaultValue;
      },
      inspect<T>(key: string) {
        const k = full(key);
        return {
          key: k,
          globalValue: settings.user[k] as T | undefined,
          workspaceValue: settings.workspace[k] as T | undefined,
        };
      },
      // The editor tells every listener once the value is written.
      update(key: string, value: unknown, target?: ConfigurationTarget | boolean): Promise<void> {
        const where = target === ConfigurationTarget.Global || target === true ? settings.user : settings.workspace;
        where[full(key)] = value;
        changeSetting(full(key));
        return Promise.resolve();
      },
    };
  },
  openTextDocument(options: { content?: string; language?: string }): Promise<FakeDocument> {
    const failure = answers.openTextDocument(options);
    if (failure) return Promise.reject(failure);
    const document = {
      uri: new Uri(`Untitled-${recorded.documents.length + 1}`),
      content: options.content,
      language: options.language,
    };
    recorded.documents.push(document);
    return Promise.resolve(document);
  },
};

export const commands = {
  registerCommand(command: string, callback: (...args: unknown[]) => unknown) {
    recorded.commands.set(command, callback);
    return disposable(`command ${command}`);
  },
  // Runs a registered command as the editor would.
  executeCommand(command: string, ...args: unknown[]): Promise<unknown> {
    const callback = recorded.commands.get(command);
    if (!callback) return Promise.reject(new Error(`command '${command}' not found`));
    return Promise.resolve(callback(...args));
  },
};

type TaskProcessEnd = { execution: FakeTaskExecution; exitCode: number | undefined };
const taskEndListeners = () => listeners<TaskProcessEnd>("task process end");
let taskEnds = taskEndListeners();

// Runs a process task for real, as the editor does in a terminal, and tells
// the listeners its exit status: undefined when it could not start, as when
// the user stops a task.
export const tasks = {
  executeTask(task: Task): Promise<FakeTaskExecution> {
    recorded.tasks.push(task);
    const execution: FakeTaskExecution = { task };
    const run = task.execution as ProcessExecution;
    const ends = taskEnds;
    const child = spawn(run.process, run.args, { cwd: run.options?.cwd, stdio: "ignore", windowsHide: true });
    let ended = false;
    const end = (exitCode: number | undefined) => {
      if (ended) return;
      ended = true;
      ends.fire({ execution, exitCode });
    };
    child.on("error", () => end(undefined));
    child.on("exit", (code) => end(code ?? undefined));
    return Promise.resolve(execution);
  },
  onDidEndTaskProcess: (listener: (event: TaskProcessEnd) => unknown) => taskEnds.event(listener),
};

export const lm = {
  registerMcpServerDefinitionProvider(id: string, provider: unknown) {
    const failure = answers.registerMcpProvider(id);
    if (failure) throw failure;
    recorded.mcpProviders.set(id, provider);
    return disposable(`MCP server definition provider ${id}`);
  },
};

export const env = {
  shell: "",
  clipboard: {
    writeText(value: string): Promise<void> {
      const failure = answers.clipboard(value);
      if (failure) return Promise.reject(failure);
      recorded.clipboard = value;
      return Promise.resolve();
    },
  },
};

export function reset(): void {
  answers.message = () => undefined;
  answers.quickPick = () => undefined;
  answers.inputBox = () => undefined;
  answers.openDialog = () => undefined;
  answers.openTextDocument = () => undefined;
  answers.clipboard = () => undefined;
  answers.registerMcpProvider = () => undefined;
  recorded.notifications = [];
  recorded.quickPicks = [];
  recorded.inputBoxes = [];
  recorded.openDialogs = [];
  recorded.tasks = [];
  recorded.clipboard = undefined;
  recorded.documents = [];
  recorded.shownDocuments = [];
  recorded.terminals = [];
  recorded.channels = [];
  recorded.statusBarItems = [];
  recorded.commands.clear();
  recorded.providers.clear();
  recorded.mcpProviders.clear();
  recorded.watchers = [];
  recorded.progress = [];
  recorded.disposables = [];
  settings.user = {};
  settings.workspace = {};
  window.activeTextEditor = undefined;
  workspace.workspaceFolders = undefined;
  env.shell = "";
  version = "1.80.0";
  configurationChanges = configurationListeners();
  taskEnds = taskEndListeners();
}
