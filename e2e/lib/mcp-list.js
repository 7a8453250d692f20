// The editor's MCP server list (workbench.mcp.listServer) as a user sees it,
// and a server started from it as a user would: its row picked, then "Start
// Server" among its options. `s` is an editor session.
import { closeQuickInput, waitForQuickInput } from "./ui.js";
import { waitFor } from "./wait.js";

// The servers listed, in order: each one's id, name, state ("Stopped",
// "Running") and the group it stands in (the editor names a group on its
// first row only). The list is read once its first server row is drawn.
export async function mcpServerRows(s) {
    const list = await openList(s);
    try {
        const rows = await list.locator(".monaco-list-row").evaluateAll((els) =>
            els.map((row) => {
                // A row the list draws again for another server keeps its old
                // group name, hidden.
                const separator = row.querySelector(".quick-input-list-separator");
                return {
                    index: Number(row.getAttribute("data-index")),
                    id: row.querySelector(".quick-input-list-entry")?.getAttribute("data-quick-input-id") ?? "",
                    label: row.querySelector(".label-name")?.textContent.trim() ?? "",
                    state: row.querySelector(".label-description")?.textContent.trim() ?? "",
                    separator: separator?.checkVisibility() ? separator.textContent.trim() : "",
                };
            }),
        );
        rows.sort((a, b) => a.index - b.index);
        let group = "";
        return rows
            .map((r) => {
                group = r.separator || group;
                return { id: r.id, label: r.label, state: r.state, group };
            })
            .filter((r) => r.id !== "$add");
    } finally {
        await closeQuickInput(s.page);
    }
}

// Picks the server named `label` in the list and "Start Server" in its options.
export async function startFromList(s, label) {
    const list = await openList(s);
    await list.locator(".monaco-list-row", { has: s.page.locator(".label-name", { hasText: label }) }).click();
    const start = list.locator(".monaco-list-row", { hasText: "Start Server" });
    await start.waitFor();
    await start.click();
    await list.waitFor({ state: "hidden" });
}

// The command resolves only once the user has picked, so it is not awaited.
async function openList(s) {
    s.link.call("execute", { command: "workbench.mcp.listServer" }).catch(() => {});
    const list = await waitForQuickInput(s.page);
    // The add row comes first; server rows follow when the editor has them.
    await waitFor("the server list drawn", async () => (await list.locator(".monaco-list-row").count()) > 0);
    return list;
}
