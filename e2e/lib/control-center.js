// The Control Center as a user reads it: its card's rows, its MCP list, and
// what axe-core finds wrong with the page.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { webviewFrame } from "./ui.js";
import { waitFor } from "./wait.js";

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

// Opens the view and yields its page's frame.
export async function openControlCenter(s) {
    await s.link.call("execute", { command: "quillvane.controlCenter.focus" });
    return webviewFrame(s.page, "QuillVane Engine");
}

// Hides the view, and waits until its page is gone: the editor then closes
// with no webview of ours being torn down or redrawn. Twice in many runs the
// editor's close reported the agent run as failed (81) right after a theme
// change or a task with the view open.
export async function closeControlCenter(s, view) {
    await s.link.call("execute", { command: "workbench.action.closeSidebar" });
    await waitFor("the Control Center's page gone", () => view.isDetached() || !s.page.frames().includes(view), {
        timeoutMs: 30_000,
    });
}

// The card's rows as [label, value].
export async function cardRows(view) {
    return view
        .locator(".meta-row")
        .evaluateAll((rows) => rows.map((row) => [row.children[0].textContent, row.children[1].textContent]));
}

// The MCP list's rows as [name, state, title].
export async function mcpRows(view) {
    return view
        .locator(".mcp-row")
        .evaluateAll((rows) =>
            rows.map((row) => [
                row.querySelector(".mcp-name").firstChild.textContent,
                row.querySelector(".mcp-state").textContent,
                row.getAttribute("title"),
            ]),
        );
}

// What axe-core finds on the page: its violations, and the checks it could
// not decide (a contrast it cannot compute lands there), each as a
// "rule: target: summary" line; and the rules that passed. The page's policy
// admits no script but its own; the browser's debugging protocol, through
// which this is evaluated, is not bound by it.
export async function axeResults(view) {
    await view.evaluate(axeSource);
    /* global document -- the function runs in the page */
    const results = await view.evaluate(() => globalThis.axe.run(document));
    const lines = (list) =>
        list.flatMap((v) =>
            v.nodes.map((n) => `${v.id}: ${n.target.join(" ")}: ${(n.failureSummary ?? "").replace(/\s+/g, " ")}`),
        );
    return {
        violations: lines(results.violations),
        incomplete: lines(results.incomplete),
        passed: results.passes.map((p) => p.id),
    };
}
