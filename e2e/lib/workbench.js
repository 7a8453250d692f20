// Opens the workbench of a running code-server with our agent extension as the
// extension under development, and catches the editor's automation exit.
import { join } from "node:path";
import { fileURLToPath } from "node:url";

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
export async function openWorkbench(context, serverUrl, folder) {
    const page = context.pages()[0] ?? (await context.newPage());
    let reportExit;
    const exit = new Promise((resolve) => {
        reportExit = resolve;
    });
    await page.exposeFunction("codeAutomationExit", (code) => reportExit(code));
    await page.goto(workbenchUrl(serverUrl, folder));
    return { page, exit };
}
