// Opens the workbench of a running code-server with our agent extension as the
// extension under development, and catches the editor's automation exit.
import { join } from "node:path";
import { fileURLToPath } from "node:url";

// The workbench's exit code for an extension host that ended on an error.
const unexpectedError = 81;

export const agentDir = fileURLToPath(new URL("../host-agent", import.meta.url));

export function workbenchUrl(serverUrl, folder) {
    const remote = (path) => `vscode-remote://${new URL(serverUrl).host}${path}`;
    const payload = [
        ["extensionDevelopmentPath", remote(agentDir)],
        ["extensionTestsPath", remote(join(agentDir, "agent.js"))],
    ];
    return `${serverUrl}/?folder=${encodeURIComponent(folder)}&payload=${encodeURIComponent(JSON.stringify(payload))}`;
}

// Resolves `exit` with the status the extension host's test run ended with.
// `applicationState` (key to string) is stored where the editor keeps what a
// user answered once for all windows, before the editor first reads it.
export async function openWorkbench(context, serverUrl, folder, applicationState) {
    const page = context.pages()[0] ?? (await context.newPage());
    if (applicationState) await context.addInitScript(seedApplicationState, applicationState);
    let reportExit;
    const exit = new Promise((resolve) => {
        reportExit = resolve;
    });
    // Each extension host reports its exit. Older builds also run one in a web
    // worker, which reports 81 ("unexpected error") when the workbench disposes
    // of it at the end of the run, and that report can come first. The run's
    // status is the first other one; 81 stands only when no other comes.
    let onlyUnexpected;
    await page.exposeFunction("codeAutomationExit", (code) => {
        if (code !== unexpectedError) {
            clearTimeout(onlyUnexpected);
            reportExit(code);
        } else {
            onlyUnexpected ??= setTimeout(() => reportExit(code), 5_000);
        }
    });
    await page.goto(workbenchUrl(serverUrl, folder));
    return { page, exit };
}

// Runs in the page before the editor's scripts: the database does not exist
// yet, so it is created with our entries in one step, and the editor's own
// opening waits for that.
function seedApplicationState(entries) {
    /* global window, indexedDB -- this function runs in the page */
    if (window.top !== window) return;
    const request = indexedDB.open("vscode-web-state-db-global");
    request.onupgradeneeded = () => {
        const items = request.result.createObjectStore("ItemTable");
        for (const [key, value] of Object.entries(entries)) items.put(value, key);
    };
    request.onsuccess = () => request.result.close();
}
