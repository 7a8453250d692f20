// The Control Center in a real editor build: the card shows the backend found
// and its version, the hardware it reports and the budget from the settings;
// the MCP list follows Register and Remove; axe-core finds no fault in the
// page in a dark, a light and a high-contrast theme. Then a machine without
// the backend: Not found, and the card's Install and Locate… at work.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { openSession, waitForActivation } from "../lib/session.js";
import { clientFiles, standinBinDir } from "../lib/fixtures.js";
import { editorTakesMcpFromExtensions } from "../lib/build.js";
import { writeBackendProgram, writeUvStandin } from "../lib/backend-tools.js";
import { firstRunFiles } from "../lib/first-run.js";
import { axeResults, cardRows, closeControlCenter, mcpRows, openControlCenter } from "../lib/control-center.js";
import { waitFor } from "../lib/wait.js";
import { clearNotifications, notification, pickInFileDialog } from "../lib/ui.js";

const hardware = "NVIDIA GeForce RTX 3050 Laptop GPU, 3.1 GiB free / 4.0 GiB";
const missingText =
    "QuillVane needs its backend tool, quillvane (Python package quillvane-ai), and could not find it on this machine.";
// The editor's own MCP list, on builds that take servers from extensions.
const editorList = (state) =>
    editorTakesMcpFromExtensions ? [["VS Code (editor list)", state, "The editor's own MCP server list"]] : [];

describe("Control Center with the backend", () => {
    let s;
    let view;
    const row = (label) => cardRows(view).then((rows) => rows.find(([l]) => l === label)?.[1]);
    const rowIs = (label, want) =>
        waitFor(`${label} ${want}`, async () => (await row(label)) === want, { timeoutMs: 30_000 });

    before(async () => {
        assert.ok(!existsSync("/usr/local/bin/quillvane"), "a backend at /usr/local/bin/quillvane would be found");
        s = await openSession();
        await waitForActivation(s.link);
    });

    after(async () => {
        if (!s) return;
        try {
            if (view) await closeControlCenter(s, view);
        } finally {
            assert.equal(await s.close(), 0, "the editor reports the agent run as passed");
        }
    });

    it("the card: the program found and its version, then its device and VRAM; budget and daemon", async () => {
        assert.deepEqual(
            s.fx.standinCalls().filter((c) => c.argv?.[0] === "info"),
            [],
            "no hardware report before the view is shown",
        );
        view = await openControlCenter(s);
        await rowIs("Backend:", `${join(standinBinDir, "quillvane")} — 0.0.0`);
        await rowIs("Hardware:", hardware);
        assert.deepEqual(await cardRows(view), [
            ["Backend:", `${join(standinBinDir, "quillvane")} — 0.0.0`],
            ["Hardware:", hardware],
            ["CPG Graph:", "In-Memory AST"],
            ["Token Budget:", "1,200 max"],
            ["Daemon:", "0 (Serverless)"],
        ]);
        assert.equal(await view.locator(".badge").innerText(), "< 1,200 Tokens");
        // The five action buttons keep their captions and order, after the list's two.
        assert.deepEqual(
            (await view.locator("button").allInnerTexts()).map((b) => b.trim()),
            [
                "Register",
                "Remove",
                "⚡ Slice Active File Context",
                "📋 Copy Sliced Context",
                "🛠️ Autonomous Bug Repair",
                "📊 GPU & VRAM Status",
                "🔌 Setup MCP Config",
            ],
        );
    });

    it("the budget follows a settings change, in the card and the badge", async () => {
        await s.link.call("setConfig", { key: "quillvane.tokenBudget", value: 4000 });
        try {
            await rowIs("Token Budget:", "4,000 max");
            assert.equal(await view.locator(".badge").innerText(), "< 4,000 Tokens");
        } finally {
            await s.link.call("setConfig", { key: "quillvane.tokenBudget", value: undefined });
        }
        await rowIs("Token Budget:", "1,200 max");
    });

    it("the MCP list: what the start-up pass wrote, then after Remove and after Register", async () => {
        const { home, workspace } = s.fx.dirs;
        const claude = join(home, clientFiles.claude.path);
        const cursor = join(home, clientFiles.cursorHome.path);
        const cursorWs = join(workspace, clientFiles.cursorWorkspace.path);
        const vscodeWs = join(workspace, clientFiles.vscodeWorkspace.path);
        const skipped = await waitFor(
            "the skipped file's reason",
            async () => (await mcpRows(view)).find(([name]) => name === "Cursor (workspace)")?.[1],
        );
        assert.match(skipped, /^Skipped: \S/);
        const list = (state, editorState) => [
            ["Claude Desktop", state, claude],
            ["Cursor", state, cursor],
            ["Cursor (workspace)", skipped, cursorWs],
            ["VS Code (workspace)", state, vscodeWs],
            ...editorList(editorState),
        ];
        const listIs = async (want) => {
            const same = async () => JSON.stringify(await mcpRows(view)) === JSON.stringify(want);
            await waitFor("the list read again", same).catch(() => {});
            assert.deepEqual(await mcpRows(view), want);
        };
        await listIs(list("Registered", "Not listed (in .vscode/mcp.json)"));
        // Screen readers hear each file's path after its name.
        assert.equal(
            await view.locator(".mcp-row", { hasText: "Claude Desktop" }).locator(".sr-only").textContent(),
            ` (${claude})`,
        );

        await clearNotifications(s);
        await view.getByRole("button", { name: "Remove", exact: true }).click();
        await notification(s, "QuillVane removed its MCP server from 3 location(s).");
        await listIs(list("Not registered", "Listed"));

        await clearNotifications(s);
        await view.getByRole("button", { name: "Register", exact: true }).click();
        await notification(s, "🎉 QuillVane successfully configured for Claude Desktop & Cursor (3 locations)!", {
            timeoutMs: 30_000,
        });
        await listIs(list("Registered", "Not listed (in .vscode/mcp.json)"));
    });

    it("axe-core finds no fault in the page in the dark, light and high-contrast themes", async () => {
        const themes = ["Default Dark Modern", "Default Light Modern", "Default High Contrast"];
        try {
            for (const theme of themes) {
                await s.link.call("setConfig", { key: "workbench.colorTheme", value: theme });
                // The page takes the theme's colours once the editor has sent them.
                await waitFor(`the page in ${theme}`, async () => {
                    /* global document -- the function runs in the page */
                    const kind = await view.evaluate(() => document.body.className);
                    const want = { Dark: "vscode-dark", Light: "vscode-light", High: "vscode-high-contrast" };
                    return kind.split(/\s+/).includes(want[theme.split(" ")[1]]);
                });
                const { violations, incomplete, passed } = await axeResults(view);
                assert.deepEqual({ violations, incomplete }, { violations: [], incomplete: [] }, theme);
                for (const rule of ["color-contrast", "button-name", "region"])
                    assert.ok(passed.includes(rule), `${theme}: ${rule} checked`);
            }
        } finally {
            await s.link.call("setConfig", { key: "workbench.colorTheme", value: undefined });
        }
    });
});

describe("Control Center without the backend", () => {
    let s;
    let view;
    const backendRow = async () => (await cardRows(view))[0][1];

    before(async () => {
        s = await openSession({
            files: firstRunFiles,
            onPath: ["tools"],
            prepare: (fx) => writeUvStandin(join(fx.dirs.base, "tools"), join(fx.dirs.base, "uv-arguments")),
        });
        await waitForActivation(s.link);
        await notification(s, missingText);
        await clearNotifications(s);
    });

    after(async () => {
        if (!s) return;
        try {
            if (view) await closeControlCenter(s, view);
        } finally {
            assert.equal(await s.close(), 0, "the editor reports the agent run as passed");
        }
    });

    it("says Not found, with Install and Locate…; the hardware is unknown", async () => {
        view = await openControlCenter(s);
        await waitFor("Not found", async () => (await backendRow()) === "Not foundInstallLocate…");
        assert.deepEqual((await cardRows(view))[1], ["Hardware:", "unknown"]);
        assert.deepEqual(await view.locator(".meta-row").first().getByRole("button").allInnerTexts(), [
            "Install",
            "Locate…",
        ]);
    });

    it("Install runs the installer task; Locate… takes the program picked, which the card then shows", async () => {
        await view.getByRole("button", { name: "Install", exact: true }).click();
        await notification(
            s,
            "quillvane-ai was installed, but QuillVane cannot find the quillvane program. Pick it with Locate…",
            { timeoutMs: 60_000 },
        );
        const [task] = await s.link.call("tasks");
        assert.equal(task.name, "Install quillvane-ai");
        await clearNotifications(s);

        const program = writeBackendProgram(join(s.fx.dirs.base, "picked"));
        await view.getByRole("button", { name: "Locate…", exact: true }).click();
        await pickInFileDialog(s.page, program);
        await notification(s, `QuillVane found quillvane at ${program}.`, { timeoutMs: 30_000 });
        await waitFor("the program in the card", async () => (await backendRow()) === `${program} — 0.0.0`, {
            timeoutMs: 30_000,
        });
        await waitFor("its hardware", async () => (await cardRows(view))[1][1] === hardware, { timeoutMs: 30_000 });
    });
});
