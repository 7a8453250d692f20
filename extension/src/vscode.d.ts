// Our own minimal typings of the editor's extension API: only the calls this
// extension makes, shaped after what it relies on. The editor supplies the
// module at run time; the bundle leaves it external.
declare module "vscode" {
  export interface Disposable {
    dispose(): unknown;
  }

  export class Uri {
    readonly fsPath: string;
  }

  export interface ExtensionContext {
    readonly subscriptions: Disposable[];
    readonly extensionUri: Uri;
  }

  export interface OutputChannel extends Disposable {
    readonly name: string;
    appendLine(value: string): void;
    show(preserveFocus?: boolean): void;
  }

  export enum StatusBarAlignment {
    Left = 1,
    Right = 2,
  }

  export interface StatusBarItem extends Disposable {
    text: string;
    tooltip: string | undefined;
    command: string | undefined;
    show(): void;
  }

  export interface QuickPickItem {
    label: string;
    description?: string;
    detail?: string;
  }

  export interface QuickPickOptions {
    placeHolder?: string;
  }

  export interface InputBoxOptions {
    prompt?: string;
    placeHolder?: string;
  }

  export enum ProgressLocation {
    SourceControl = 1,
    Window = 10,
    Notification = 15,
  }

  export interface ProgressOptions {
    location: ProgressLocation;
    title?: string;
    cancellable?: boolean;
  }

  export enum ViewColumn {
    Beside = -2,
    Active = -1,
  }

  export interface TextDocument {
    readonly uri: Uri;
  }

  export interface TextEditor {
    readonly document: TextDocument;
  }

  export interface TextDocumentShowOptions {
    viewColumn?: ViewColumn;
    preview?: boolean;
  }

  export interface Terminal {
    readonly name: string;
    show(preserveFocus?: boolean): void;
    sendText(text: string, addNewLine?: boolean): void;
  }

  export interface CancellationToken {
    readonly isCancellationRequested: boolean;
  }

  export interface WebviewOptions {
    enableScripts?: boolean;
    localResourceRoots?: readonly Uri[];
  }

  export interface Webview {
    options: WebviewOptions;
    html: string;
    onDidReceiveMessage(listener: (message: unknown) => unknown): Disposable;
  }

  export interface WebviewView {
    readonly webview: Webview;
  }

  export interface WebviewViewResolveContext {
    readonly state: unknown;
  }

  export interface WebviewViewProvider {
    resolveWebviewView(
      webviewView: WebviewView,
      context: WebviewViewResolveContext,
      token: CancellationToken,
    ): void | Thenable<void>;
  }

  export interface WorkspaceFolder {
    readonly uri: Uri;
    readonly name: string;
    readonly index: number;
  }

  export interface WorkspaceConfiguration {
    get<T>(section: string, defaultValue: T): T;
    inspect<T>(section: string): { key: string; globalValue?: T; workspaceValue?: T; workspaceFolderValue?: T } | undefined;
  }

  export namespace window {
    const activeTextEditor: TextEditor | undefined;
    function createOutputChannel(name: string): OutputChannel;
    function createStatusBarItem(alignment?: StatusBarAlignment, priority?: number): StatusBarItem;
    function showQuickPick<T extends QuickPickItem>(items: readonly T[], options?: QuickPickOptions): Thenable<T | undefined>;
    function showInputBox(options?: InputBoxOptions): Thenable<string | undefined>;
    function showInformationMessage(message: string, ...items: string[]): Thenable<string | undefined>;
    function showWarningMessage(message: string, ...items: string[]): Thenable<string | undefined>;
    function showErrorMessage(message: string, ...items: string[]): Thenable<string | undefined>;
    function withProgress<R>(options: ProgressOptions, task: () => Thenable<R>): Thenable<R>;
    function showTextDocument(document: TextDocument, options?: TextDocumentShowOptions): Thenable<TextEditor>;
    function createTerminal(name?: string): Terminal;
    function registerWebviewViewProvider(viewId: string, provider: WebviewViewProvider): Disposable;
  }

  export namespace workspace {
    const workspaceFolders: readonly WorkspaceFolder[] | undefined;
    function getConfiguration(section?: string): WorkspaceConfiguration;
    function openTextDocument(options: { content?: string; language?: string }): Thenable<TextDocument>;
  }

  export namespace commands {
    function registerCommand(command: string, callback: (...args: unknown[]) => unknown): Disposable;
  }

  export namespace env {
    const shell: string;
    const clipboard: { writeText(value: string): Thenable<void> };
  }
}

type Thenable<T> = PromiseLike<T>;
