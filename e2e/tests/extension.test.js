// The installed extension in a real editor build: one code-server, one
// workbench, our package installed through the editor's CLI. Commands run
// inside the extension host through the agent; what the user sees is read
// from the page.
import { describe, it, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import { openSession, waitForActivation } from "../lib/session.js";
import { clientFiles, outputChannelText, repoRoot, standinBinDir } from "../lib/fixtures.js";
import { waitFor } from "../lib/wait.js";
import { cardRows } from "../lib/control-center.js";
import {
    clearNotifications,
    clickNotificationButton,
    closeQuickInput,
    notification,
    notificationButtons,
    notificationMessage,
    quickInputField,
    quickPickRows,
    statusBarEntry,
    waitForQuickInput,
    webviewFrame,
} from "../lib/ui.js";

// The commands run the program where it was found on PATH, by its full path,
// and the user's own client files name it so.
const standin = join(standinBinDir, "quillvane");
const serverEntry = { command: standin, args: ["mcp"] };
// The editor reads a workspace's .vscode/mcp.json under "servers", with the
// transport named; the file travels with the repository, so the bare name.
const editorFile = { servers: { quillvane: { type: "stdio", command: "quillvane", args: ["mcp"] } } };
const sliceOutput =
    "# Sliced context for the entry file\ndef ratio(done, total_count):\n    return done / total_count\n\nFinal Sliced Prompt Tokens: 842\nSelected Nodes: 17\n";
const written = (doc) => JSON.stringify(doc, null, 2);

describe("QuillVane in code-server", () => {
    let s;
    let ws;
    let home;
    const execute = (command, ...args) => s.link.call("execute", { command, args });
    const state = () => s.link.call("state");
    const output = () => outputChannelText(s.fx.dirs);
    // The editor stores the channel as it goes; wait for the text to arrive.
    const outputHas = (text) =>
        waitFor(`output channel holds ${JSON.stringify(text)}`, () =>
            text instanceof RegExp ? text.test(output()) : output().includes(text),
        );
    // Resolves with the stand-in calls made after `before`, once `count` have arrived.
    const callsAfter = (before, count = 1) =>
        waitFor(`${count} backend call(s)`, () => {
            const calls = s.fx.standinCalls().slice(before);
            return calls.length >= count && calls;
        });

    before(async () => {
        assert.ok(
            !existsSync("/usr/local/bin/quillvane"),
            "a real backend at /usr/local/bin/quillvane would be found before the stand-in",
        );
        s = await openSession();
        ws = s.fx.dirs.workspace;
        home = s.fx.dirs.home;
        await waitForActivation(s.link);
    });

    after(async () => {
        if (s) assert.equal(await s.close(), 0, "the editor reports the agent run as passed");
    });

    beforeEach(async () => {
        await clearNotifications(s);
        s.fx.setScenario("default");
    });

    it("activates after start-up: activation line, status-bar entry, seven commands", async () => {
        await outputHas("[QuillVane] In-Memory AST Slicer & SWE Agent Activated.\n");
        const entry = statusBarEntry(s.page, "QuillVane");
        await entry.waitFor();
        assert.equal(await entry.locator(".codicon-circuit-board").count(), 1);
        assert.equal((await entry.innerText()).trim(), "QuillVane");
        await entry.hover();
        await s.page
            .locator(".workbench-hover", { hasText: "QuillVane: In-Memory AST Context Slicer (<1,200 Tokens)" })
            .waitFor();
        await s.page.mouse.move(700, 300);

        const commands = await s.link.call("commands", { prefix: "quillvane." });
        for (const c of [
            "quickMenu",
            "sliceActiveFile",
            "copySlicedContext",
            "hardwareHealth",
            "repairIssue",
            "configureMCP",
            "removeMCPRegistration",
            "launchProxy",
        ]) {
            assert.ok(commands.includes(`quillvane.${c}`), `quillvane.${c} registered`);
        }
    });

    it("registers the MCP server at activation, keeping other entries and skipping a file with comments", async () => {
        const read = (root, f) => readFileSync(join(root, f.path), "utf8");
        assert.equal(
            read(home, clientFiles.claude),
            written({
                globalShortcut: "Ctrl+Space",
                mcpServers: { files: { command: "npx", args: ["files-server"] }, quillvane: serverEntry },
                theme: "dark",
            }),
        );
        assert.equal(read(home, clientFiles.cursorHome), written({ mcpServers: { quillvane: serverEntry } }));
        assert.equal(read(ws, clientFiles.vscodeWorkspace), written(editorFile));
        assert.equal(read(ws, clientFiles.cursorWorkspace), clientFiles.cursorWorkspace.text);

        for (const p of [
            join(home, clientFiles.claude.path),
            join(home, clientFiles.cursorHome.path),
            join(ws, clientFiles.vscodeWorkspace.path),
        ]) {
            await outputHas(`[QuillVane] Auto-registered MCP server in: ${p}\n`);
        }
        await outputHas(new RegExp(`\\[QuillVane\\] Skipping ${join(ws, clientFiles.cursorWorkspace.path)}: \\S.*\\n`));
    });

    it("configure command: the file it cannot take is reported, then one file written again after it was removed", async () => {
        const couldNot = "QuillVane could not configure 1 location(s). See the output for details.";
        await execute("quillvane.configureMCP");
        const w = await notification(s, couldNot);
        assert.deepEqual(await notificationButtons(w), ["View Output"]);

        await clearNotifications(s);
        rmSync(join(ws, clientFiles.vscodeWorkspace.path));
        await execute("quillvane.configureMCP");
        const t = await notification(s, "locations)!");
        assert.equal(
            await notificationMessage(t),
            "🎉 QuillVane successfully configured for Claude Desktop & Cursor (1 locations)!",
        );
        assert.deepEqual(await notificationButtons(t), ["View Output"]);
        await notification(s, couldNot);
        assert.equal(readFileSync(join(ws, clientFiles.vscodeWorkspace.path), "utf8"), written(editorFile));
    });

    it("slices the active file, reports the counts and copies on request", async () => {
        await s.link.call("openFile", { path: join(ws, "src/app.py") });
        await s.link.call("writeClipboard", { text: "before" });
        const n = s.fx.standinCalls().length;

        assert.equal(await execute("quillvane.sliceActiveFile"), sliceOutput);
        const [call] = await callsAfter(n);
        assert.deepEqual(call, { argv: ["slice", ws, "--entry", "src/app.py", "--budget", "1200"], cwd: ws });
        await outputHas(
            `[Slice] Executing: "${standin}" slice "${ws}" --entry "src/app.py" --budget 1200\n${sliceOutput}`,
        );

        const t = await notification(s, "QuillVane Sliced Context: ");
        assert.equal(await notificationMessage(t), "QuillVane Sliced Context: 842 tokens, 17 nodes.");
        assert.deepEqual(await notificationButtons(t), ["Copy to Clipboard", "View Output"]);
        assert.equal((await state()).clipboard, "before");
        await clickNotificationButton(t, "Copy to Clipboard");
        await notification(s, "Copied to clipboard!");
        assert.equal((await state()).clipboard, sliceOutput);
    });

    it("slices without an open file, with a changed budget", async () => {
        await execute("workbench.action.closeAllEditors");
        await s.link.call("setConfig", { key: "quillvane.tokenBudget", value: 500 });
        try {
            s.fx.setScenario("slice-fallback");
            const n = s.fx.standinCalls().length;
            await execute("quillvane.sliceActiveFile");
            const [call] = await callsAfter(n);
            assert.deepEqual(call.argv, ["slice", ws, "--budget", "500"]);
            await outputHas(`[Slice] Executing: "${standin}" slice "${ws}"  --budget 500\n`);
            const t = await notification(s, "QuillVane Sliced Context: ");
            assert.equal(await notificationMessage(t), "QuillVane Sliced Context: 512 tokens, 9 nodes.");
        } finally {
            await s.link.call("setConfig", { key: "quillvane.tokenBudget", value: undefined });
        }
    });

    it("copy command puts the whole output on the clipboard", async () => {
        await s.link.call("openFile", { path: join(ws, "src/calc.py") });
        assert.equal(await execute("quillvane.copySlicedContext"), sliceOutput);
        const t = await notification(s, "copied to clipboard!");
        assert.equal(
            await notificationMessage(t),
            "QuillVane: Sliced context (842 tokens, 17 nodes) copied to clipboard!",
        );
        assert.equal((await state()).clipboard, sliceOutput);
    });

    it("a tool failure shows its error text and leaves the clipboard alone", async () => {
        await s.link.call("writeClipboard", { text: "kept" });
        s.fx.setScenario("fail");
        assert.equal(await execute("quillvane.copySlicedContext"), null);
        const t = await notification(s, "QuillVane Slicing Failed: ");
        assert.equal(await notificationMessage(t), "QuillVane Slicing Failed: quillvane: backend failure (stand-in)");
        await outputHas("[Error] quillvane: backend failure (stand-in)\n");
        assert.equal((await state()).clipboard, "kept");
    });

    it("repairs through the input box, passing quotes unchanged, and opens the patch beside", async () => {
        await s.link.call("openFile", { path: join(ws, "src/calc.py") });
        const issue = "Fix \"ZeroDivisionError\" in ratio when total_count is 0 'again'";
        const n = s.fx.standinCalls().length;
        const started = execute("quillvane.repairIssue");

        const box = await waitForQuickInput(s.page);
        assert.match(
            await box.locator(".quick-input-message").innerText(),
            /^Describe the bug or task to fix autonomously with local Ollama:/,
        );
        const field = quickInputField(box);
        assert.equal(
            await field.getAttribute("placeholder"),
            "e.g. Fix ZeroDivisionError in calculation function when total_count is 0",
        );
        await field.fill(issue);
        await field.press("Enter");
        await started;

        const [call] = await callsAfter(n);
        assert.deepEqual(call, {
            argv: [
                "repair",
                ws,
                "--issue",
                issue,
                "--provider",
                "ollama",
                "--model",
                "qwen2.5-coder:1.5b",
                "--budget",
                "1200",
            ],
            cwd: ws,
        });
        await notification(s, "QuillVane: Patch generated successfully with sub-1,200 token context!");
        const st = await state();
        const patch = st.documents.find((d) => d.languageId === "diff");
        assert.ok(patch, "a diff document is open");
        assert.match(patch.uri, /^untitled:/);
        assert.ok(patch.text.startsWith("--- a/src/calc.py\n+++ b/src/calc.py\n"));
        assert.deepEqual(st.activeEditor, { uri: patch.uri, viewColumn: 2 });
        const escaped = issue.replaceAll('"', '\\"');
        await outputHas(
            `[Repair] "${standin}" repair "${ws}" --issue "${escaped}" --provider ollama --model "qwen2.5-coder:1.5b" --budget 1200\n`,
        );
        await execute("workbench.action.closeAllEditors");
    });

    it("shows the hardware report in one notification", async () => {
        const n = s.fx.standinCalls().length;
        await execute("quillvane.hardwareHealth");
        const t = await notification(s, "QuillVane Hardware Status: ");
        assert.equal(
            await notificationMessage(t),
            "QuillVane Hardware Status: NVIDIA GeForce RTX 3050 Laptop GPU | 3.1 GiB free / 4.0 GiB",
        );
        assert.deepEqual(await notificationButtons(t), ["View Full Telemetry"]);
        const [call] = await callsAfter(n);
        assert.deepEqual(call.argv, ["info"]);
        await outputHas("[Health] Checking Hardware & GPU VRAM...\n");
    });

    it("launches the proxy in its own terminal", async () => {
        const n = s.fx.standinCalls().length;
        await execute("quillvane.launchProxy");
        const t = await notification(s, "QuillVane AI Proxy launched on ");
        assert.equal(
            await notificationMessage(t),
            "⚡ QuillVane AI Proxy launched on http://127.0.0.1:8000/v1. Set this as Base URL in Cursor/Continue to automatically cut prompt tokens by 97%!",
        );
        assert.ok((await state()).terminals.includes("QuillVane Proxy"));
        // The terminal's shell runs the typed command line.
        const [call] = await callsAfter(n);
        assert.deepEqual(call.argv, ["proxy", "--port", "8000"]);
    });

    it("status-bar entry opens the quick menu; dismissing it does nothing, picking runs the action", async () => {
        const rows = [
            [
                "Slice Context for Active File",
                "Extract sub-1,200 token CPG reachability closure",
                "Runs in-memory Tree-sitter graph knapsack slicing on active file",
            ],
            [
                "Copy Sliced Context to Clipboard",
                "Packs sub-1,200 token prompt ready for Cursor/Claude/Copilot",
                "Instant copy without full file bloat",
            ],
            [
                "Autonomous Repair with Local Ollama",
                "Zero-cloud bug repair using edge model (Qwen2.5-Coder)",
                "Solves issue and displays unified diff patch",
            ],
            [
                "Check Hardware Health & VRAM",
                "Inspect RTX 3050 Laptop GPU / VRAM and /dev/shm tmpfs",
                "Validates edge hardware headroom before running models",
            ],
            [
                "Auto-Configure Claude Desktop & Cursor MCP",
                "Zero-click integration into local AI environments",
                "Automatically writes quillvane definitions into Claude Desktop & Cursor",
            ],
            [
                "Remove MCP Registration",
                "Take back the MCP entries QuillVane wrote",
                "Removes only the entries still exactly as QuillVane wrote them",
            ],
            [
                "Launch Transparent AI Proxy (Port 8000)",
                "Auto-slice prompts for Cursor, Continue.dev, and Ollama",
                "Zero-touch OpenAI-compatible gateway (cuts prompt tokens by 97.1%)",
            ],
        ].map(([label, description, detail]) => ({ label, description, detail }));
        const n = s.fx.standinCalls().length;
        await statusBarEntry(s.page, "QuillVane").click();
        let menu = await waitForQuickInput(s.page);
        assert.equal(await quickInputField(menu).getAttribute("placeholder"), "Select a QuillVane Action");
        assert.deepEqual(await quickPickRows(menu), rows);
        await closeQuickInput(s.page);

        await statusBarEntry(s.page, "QuillVane").click();
        menu = await waitForQuickInput(s.page);
        await menu.locator(".monaco-list-row", { hasText: "Check Hardware Health & VRAM" }).click();
        await notification(s, "QuillVane Hardware Status: ");
        const calls = s.fx.standinCalls().slice(n);
        assert.deepEqual(
            calls.map((c) => c.argv),
            [["info"]],
            "only the picked action ran",
        );
    });

    it("Control Center shows its card, and its five buttons run their actions", async () => {
        await s.link.call("openFile", { path: join(ws, "src/calc.py") });
        await execute("quillvane.controlCenter.focus");
        const view = await webviewFrame(s.page, "QuillVane Engine");
        const body = await view.locator("body").innerText();
        for (const text of [
            "< 1,200 Tokens",
            "Backend:",
            "Hardware:",
            "CPG Graph:",
            "In-Memory AST",
            "Token Budget:",
            "1,200 max",
            "Daemon:",
            "0 (Serverless)",
        ]) {
            assert.ok(body.includes(text), `card shows ${text}`);
        }
        // The five actions, after the MCP list's own two buttons.
        const buttons = view.locator("main > button");
        assert.deepEqual(
            (await buttons.allInnerTexts()).map((b) => b.trim()),
            [
                "⚡ Slice Active File Context",
                "📋 Copy Sliced Context",
                "🛠️ Autonomous Bug Repair",
                "📊 GPU & VRAM Status",
                "🔌 Setup MCP Config",
            ],
        );
        // What the user sees follows the editor's colour theme.
        const looks = await view.evaluate(() => {
            /* global document, getComputedStyle -- this function runs in the page */
            const style = (el) => getComputedStyle(el);
            const themed = (variable, property) => {
                const probe = document.createElement("div");
                probe.style.setProperty(property, `var(${variable})`);
                document.body.append(probe);
                const value = style(probe).getPropertyValue(property);
                probe.remove();
                return value;
            };
            const q = (selector) => document.querySelector(selector);
            return {
                text: [style(document.body).color, style(document.body).fontSize],
                theme: [themed("--vscode-foreground", "color"), "13px"],
                title: style(q(".title")).color,
                link: themed("--vscode-textLink-foreground", "color"),
                badge: style(q(".badge")).backgroundColor,
                badgeTheme: themed("--vscode-badge-background", "background-color"),
                values: [...document.querySelectorAll(".meta-val")].map((v) => style(v).fontFamily),
                buttons: [...document.querySelectorAll("main > button")].map((b) => [
                    style(b).backgroundColor,
                    style(b).color,
                ]),
                primary: [
                    themed("--vscode-button-background", "background-color"),
                    themed("--vscode-button-foreground", "color"),
                ],
                secondary: [
                    themed("--vscode-button-secondaryBackground", "background-color"),
                    themed("--vscode-button-secondaryForeground", "color"),
                ],
                widths: [...document.querySelectorAll("main > button")].map((b) => b.getBoundingClientRect().width),
                cardWidth: q(".card").getBoundingClientRect().width,
            };
        });
        assert.deepEqual(looks.text, looks.theme);
        assert.equal(looks.title, looks.link);
        assert.equal(looks.badge, looks.badgeTheme);
        assert.deepEqual(looks.values, Array(5).fill("monospace"));
        assert.notDeepEqual(looks.primary, looks.secondary, "the theme tells the two button styles apart");
        assert.deepEqual(looks.buttons, [looks.primary, ...Array(4).fill(looks.secondary)]);
        assert.ok(
            looks.widths.every((w) => Math.abs(w - looks.cardWidth) <= 2),
            `buttons span the view: ${looks.widths}, card ${looks.cardWidth}`,
        );

        await execute("notifications.clearAll");
        await execute("workbench.action.closePanel");
        // The picture shows the card settled, with the program's answer in.
        await waitFor("the backend's answer", async () => !(await cardRows(view))[0][1].endsWith("checking…"), {
            timeoutMs: 30_000,
        });
        mkdirSync(join(repoRoot, "build/e2e"), { recursive: true });
        await s.page.screenshot({ path: join(repoRoot, "build/e2e/control-center.png") });

        const press = async (caption, expectMessage) => {
            await clearNotifications(s);
            const n = s.fx.standinCalls().length;
            await view.getByRole("button", { name: caption }).click();
            return { t: expectMessage && (await notification(s, expectMessage)), n };
        };

        let r = await press("Slice Active File Context", "QuillVane Sliced Context: ");
        assert.deepEqual((await callsAfter(r.n))[0].argv, ["slice", ws, "--entry", "src/calc.py", "--budget", "1200"]);

        await s.link.call("writeClipboard", { text: "" });
        await press("Copy Sliced Context", "copied to clipboard!");
        assert.equal((await state()).clipboard, sliceOutput);

        r = await press("Autonomous Bug Repair");
        const box = await waitForQuickInput(s.page);
        assert.match(await box.locator(".quick-input-message").innerText(), /^Describe the bug/);
        await closeQuickInput(s.page);

        await press("GPU & VRAM Status", "QuillVane Hardware Status: ");
        // The workspace's Cursor file holds comments: the pass cannot take it.
        await press("Setup MCP Config", "QuillVane could not configure 1 location(s). See the output for details.");
        // Dismissed repair ran nothing; slice, copy and health ran once each;
        // the MCP setup first had the program answer as an MCP server.
        assert.deepEqual(
            s.fx
                .standinCalls()
                .slice(r.n)
                .map((c) => c.argv ?? c.request),
            [["info"], ["mcp"], "initialize"],
        );
    });
});
