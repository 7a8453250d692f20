// Test entry of the extension host (extensionTestsPath). It connects to the
// test process on the loopback port named by QUILLVANE_E2E_AGENT_PORT and
// carries out its requests, one JSON line each, until asked to finish; the
// editor then reports the outcome through window.codeAutomationExit.
const net = require("net");
const vscode = require("vscode");

// The tasks run since the agent started, as the editor reports them: name,
// what was executed, and the exit status once the process has ended.
const taskRuns = [];
vscode.tasks.onDidStartTaskProcess((e) => {
    const { task } = e.execution;
    const { execution } = task;
    taskRuns.push({
        name: task.name,
        // A process execution names its program; a shell one has a command line.
        execution:
            typeof execution?.process === "string"
                ? { process: execution.process, args: execution.args }
                : { shell: execution?.commandLine ?? execution?.command ?? null },
        exitCode: undefined,
    });
});
vscode.tasks.onDidEndTaskProcess((e) => {
    const run = taskRuns.findLast((r) => r.name === e.execution.task.name && r.exitCode === undefined);
    if (run) run.exitCode = e.exitCode;
});

const ops = {
    // Runs a command and answers with what it yields.
    execute: ({ command, args = [] }) => vscode.commands.executeCommand(command, ...args),

    commands: async ({ prefix }) => (await vscode.commands.getCommands(true)).filter((c) => c.startsWith(prefix)),

    extension: ({ id }) => {
        const ext = vscode.extensions.getExtension(id);
        return ext ? { id: ext.id, version: ext.packageJSON.version, isActive: ext.isActive } : null;
    },

    openFile: async ({ path }) => {
        await vscode.window.showTextDocument(vscode.Uri.file(path));
    },

    setConfig: ({ key, value }) =>
        vscode.workspace.getConfiguration().update(key, value, vscode.ConfigurationTarget.Global),

    // A setting as extensions read it: the user's value, whether or not any
    // extension declares the key (one written to settings.json by hand).
    userSetting: ({ key }) => vscode.workspace.getConfiguration().inspect(key)?.globalValue,

    // The user's settings.json edited in the editor as a user would: opened,
    // its text replaced and saved. The editor reads a setting that no
    // extension declares only from there (an update through the API refuses
    // it), and does not notice a write to the file behind its back. With
    // `remote`, the server machine's settings file ("Open Remote Settings"):
    // code-server is a remote window, which reads a machine-scoped setting
    // only from there.
    saveUserSettings: async ({ text, remote = false }) => {
        const folder = remote ? "/Machine/settings.json" : "/User/settings.json";
        await vscode.commands.executeCommand(
            remote ? "workbench.action.openRemoteSettingsFile" : "workbench.action.openSettingsJson",
        );
        // The remote file's command returns before its editor is shown when it first creates the file.
        for (let wait = 0; !vscode.window.activeTextEditor?.document.uri.path.endsWith(folder); wait += 100) {
            if (wait >= 5000) throw new Error(`open the settings file ${folder}: no such editor after ${wait} ms`);
            await new Promise((resolve) => setTimeout(resolve, 100));
        }
        const editor = vscode.window.activeTextEditor;
        const document = editor.document;
        const all = new vscode.Range(document.positionAt(0), document.positionAt(document.getText().length));
        if (!(await editor.edit((edit) => edit.replace(all, text))))
            throw new Error(`edit ${document.uri.toString()}: refused`);
        // The document's own save is refused for this file; the editor's command is what a user runs.
        await vscode.commands.executeCommand("workbench.action.files.save");
        for (let wait = 0; document.isDirty; wait += 100) {
            if (wait >= 5000) throw new Error(`save ${document.uri.toString()}: still unsaved after ${wait} ms`);
            await new Promise((resolve) => setTimeout(resolve, 100));
        }
        await vscode.commands.executeCommand("workbench.action.closeActiveEditor");
    },

    writeClipboard: ({ text }) => vscode.env.clipboard.writeText(text),

    // What a user could see: the clipboard, terminals and open documents.
    state: async () => {
        const active = vscode.window.activeTextEditor;
        return {
            clipboard: await vscode.env.clipboard.readText(),
            terminals: vscode.window.terminals.map((t) => t.name),
            documents: vscode.workspace.textDocuments
                .filter((d) => d.uri.scheme === "file" || d.uri.scheme === "untitled")
                .map((d) => ({ uri: d.uri.toString(), languageId: d.languageId, text: d.getText() })),
            activeEditor: active ? { uri: active.document.uri.toString(), viewColumn: active.viewColumn } : null,
        };
    },

    tasks: () => taskRuns.map((run) => ({ ...run, exitCode: run.exitCode ?? null })),

    disposeTerminals: () => {
        for (const t of vscode.window.terminals) t.dispose();
    },

    // The code lenses of a file, with their commands, as providers give them
    // (the editor asks only for a document it holds, so it is opened first).
    codeLenses: async ({ path }) => {
        const document = await vscode.workspace.openTextDocument(vscode.Uri.file(path));
        const lenses = await vscode.commands.executeCommand("vscode.executeCodeLensProvider", document.uri);
        return lenses.map((l) => ({
            line: l.range.start.line,
            command: l.command && { id: l.command.command, title: l.command.title, arguments: l.command.arguments },
        }));
    },

    diagnostics: ({ path }) =>
        vscode.languages
            .getDiagnostics(vscode.Uri.file(path))
            .map((d) => ({ severity: d.severity, message: d.message, line: d.range.start.line })),

    // The language-model tools the editor knows; MCP servers' tools among them.
    lmTools: () => vscode.lm.tools.map((t) => ({ name: t.name, description: t.description, tags: t.tags })),

    // Invokes a tool outside a chat and answers with its text parts.
    invokeTool: async ({ name, input }) => {
        const result = await vscode.lm.invokeTool(name, { input, toolInvocationToken: undefined });
        return result.content.map((part) => (part instanceof vscode.LanguageModelTextPart ? part.value : null));
    },
};

exports.run = () =>
    new Promise((resolve, reject) => {
        const port = Number(process.env.QUILLVANE_E2E_AGENT_PORT);
        const socket = net.connect(port, "127.0.0.1");
        let finished = false;
        let buffer = "";
        const reply = (msg) => socket.write(JSON.stringify(msg) + "\n");

        socket.setEncoding("utf8");
        socket.on("data", (chunk) => {
            buffer += chunk;
            let nl;
            while ((nl = buffer.indexOf("\n")) >= 0) {
                const { id, op, args } = JSON.parse(buffer.slice(0, nl));
                buffer = buffer.slice(nl + 1);
                if (op === "finish") {
                    finished = true;
                    reply({ id, ok: true });
                    socket.end();
                    resolve();
                    continue;
                }
                Promise.resolve()
                    .then(() => {
                        if (!ops[op]) throw new Error(`unknown request ${op}`);
                        return ops[op](args ?? {});
                    })
                    .then(
                        (value) => reply({ id, ok: true, value: value ?? null }),
                        (e) => reply({ id, ok: false, error: String((e && e.stack) || e) }),
                    );
            }
        });
        socket.on("error", (e) => reject(new Error(`agent link 127.0.0.1:${port}: ${e.message}`)));
        socket.on("close", () => {
            if (!finished) reject(new Error("agent link closed before finish"));
        });
    });
