// What a user sees in the workbench: notifications, the quick input, the
// status bar and webviews, read from the page. `s` is an editor session
// (its page, and its agent link for the editor's own commands).
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { repoRoot } from "./fixtures.js";
import { waitFor } from "./wait.js";

// Notifications are read in the notification centre, which lists every one.
// Toasts would miss some: the editor shows at most three within 800 ms and
// keeps the rest in the centre only, and a test acts faster than that.
const center = ".notifications-center";

// The show command is sometimes lost while the workbench is busy; it is sent
// again until the centre is up.
export async function showNotificationCenter(s) {
    const shown = s.page.locator(`${center}.visible`);
    await waitFor(
        "notification centre shown",
        async () => {
            await s.link.call("execute", { command: "notifications.showList" });
            return shown.waitFor({ timeout: 2_000 }).then(
                () => true,
                () => false,
            );
        },
        { timeoutMs: 30_000 },
    );
}

// Closes every notification; the centre stays open for the next ones.
export async function clearNotifications(s) {
    await s.link.call("execute", { command: "notifications.clearAll" });
    await showNotificationCenter(s);
}

// The notification whose message contains `text`; waits for it. The centre
// closes itself when its last entry goes (a finished progress), so it is
// opened again while waiting.
export async function notification(s, text, { timeoutMs = 20_000 } = {}) {
    const item = s.page
        .locator(`${center} .notification-list-item`, {
            has: s.page.locator(".notification-list-item-message", { hasText: text }),
        })
        .first();
    try {
        await waitFor(
            `notification "${text}"`,
            async () => {
                if (!(await s.page.locator(`${center}.visible`).count())) await showNotificationCenter(s);
                return item.isVisible();
            },
            { timeoutMs },
        );
    } catch (e) {
        const shown = await s.page.locator(`${center} .notification-list-item-message`).allInnerTexts();
        const shot = await failureScreenshot(s.page, `notification-${text}`);
        throw new Error(`${e.message}; listed: ${JSON.stringify(shown)}; screen: ${shot}`, { cause: e });
    }
    return item;
}

export async function notificationMessage(item) {
    return (await item.locator(".notification-list-item-message").innerText()).trim();
}

export async function notificationButtons(item) {
    return (await item.locator(".notification-list-item-buttons-container .monaco-button").allInnerTexts()).map((t) =>
        t.trim(),
    );
}

export function clickNotificationButton(item, name) {
    return item.locator(".notification-list-item-buttons-container .monaco-button", { hasText: name }).click();
}

export async function waitForQuickInput(page) {
    const widget = page.locator(".quick-input-widget");
    await widget.waitFor({ state: "visible" });
    return widget;
}

// The quick input's text field; some builds keep hidden checkboxes beside it.
export function quickInputField(widget) {
    return widget.locator("input.input");
}

// Escape goes to an open notification centre first on newer builds, so it is
// pressed until the quick input is gone.
export async function closeQuickInput(page) {
    const widget = page.locator(".quick-input-widget");
    await waitFor("quick input closed", async () => {
        if (!(await widget.isVisible())) return true;
        await page.keyboard.press("Escape");
        return widget.waitFor({ state: "hidden", timeout: 1_000 }).then(
            () => true,
            () => false,
        );
    });
}

// The quick pick's rows, in order, as shown (icons are not text).
export async function quickPickRows(widget) {
    return widget.locator(".monaco-list-row").evaluateAll((rows) =>
        rows.map((row) => {
            const text = (sel) => row.querySelector(sel)?.textContent.trim() ?? "";
            return {
                label: text(".quick-input-list-row:first-child .label-name"),
                description: text(".label-description"),
                detail: text(".quick-input-list-label-meta .label-name"),
            };
        }),
    );
}

export function statusBarEntry(page, text) {
    return page.locator(".statusbar-item", { hasText: text }).first();
}

// The innermost frame of a webview, found by a text its page holds.
export async function webviewFrame(page, text) {
    return waitFor(
        `webview showing "${text}"`,
        async () => {
            for (const frame of page.frames()) {
                if (
                    await frame
                        .locator("body", { hasText: text })
                        .count()
                        .catch(() => 0)
                )
                    return frame;
            }
            return null;
        },
        { timeoutMs: 30_000 },
    );
}

// Keeps the screen as it was when a wait failed, for the failure message.
export async function failureScreenshot(page, what) {
    const dir = join(repoRoot, "build/e2e");
    mkdirSync(dir, { recursive: true });
    const path = join(dir, `failed-${what.replace(/[^A-Za-z0-9]+/g, "-").slice(0, 60)}.png`);
    await page.screenshot({ path }).catch(() => {});
    return path;
}

// The status-bar entry's tooltip as its hover shows it. The pointer leaves
// the bar first, so that the hover is the entry's own and fresh.
export async function statusBarTooltip(page, entry) {
    await page.mouse.move(0, 0);
    await page.locator(".workbench-hover").waitFor({ state: "hidden" });
    await entry.hover();
    const hover = page.locator(".workbench-hover");
    await hover.waitFor();
    return (await hover.innerText()).trim();
}

// Whether the entry has the warning background (and the editor's matching foreground).
export async function hasWarningBackground(entry) {
    return (await entry.getAttribute("class")).split(/\s+/).includes("warning-kind");
}

// Picks a file in the editor's own file dialog, as code-server shows it: a
// quick input holding a path, where the user types the file's full path and
// presses Enter. The dialog puts its starting folder into the field once it
// has listed it, over anything typed before; older builds do so late, so
// the path is typed again until the dialog takes it.
export async function pickInFileDialog(page, file) {
    const dialog = await waitForQuickInput(page);
    await dialog.locator(".monaco-list-row").first().waitFor();
    const field = quickInputField(dialog);
    await waitFor(`file dialog takes ${file}`, async () => {
        if (!(await dialog.isVisible())) return true;
        await field.fill(file);
        await field.press("Enter");
        return dialog.waitFor({ state: "hidden", timeout: 2_000 }).then(
            () => true,
            () => false,
        );
    });
}
