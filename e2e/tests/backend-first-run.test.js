// A first run on a machine without the backend tool: what the user is told,
// that no client gets an entry that cannot start, Install through uv (a
// stand-in that records how it was run and installs nothing), and Locate…
// through the editor's own file dialog.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { openSession, waitForActivation } from "../lib/session.js";
import { outputChannelText } from "../lib/fixtures.js";
import { recordPath, recorded } from "../lib/mcp-record.js";
import { uvArguments, writeBackendProgram, writeUvStandin } from "../lib/backend-tools.js";
import { clientTexts, firstRunFiles, jsonEntry } from "../lib/first-run.js";
import { waitFor } from "../lib/wait.js";
import {
    clearNotifications,
    clickNotificationButton,
    closeQuickInput,
    hasWarningBackground,
    notification,
    notificationButtons,
    notificationMessage,
    pickInFileDialog,
    quickPickRows,
    statusBarEntry,
    statusBarTooltip,
    waitForQuickInput,
} from "../lib/ui.js";

const missingText =
    "QuillVane needs its backend tool, quillvane (Python package quillvane-ai), and could not find it on this machine.";
const normalTooltip = "QuillVane: In-Memory AST Context Slicer (<1,200 Tokens)";

describe("first run without the backend tool", () => {
    let s;
    let before0;
    const execute = (command, ...args) => s.link.call("execute", { command, args });
    const output = () => outputChannelText(s.fx.dirs);
    const uvArgs = () => join(s.fx.dirs.base, "uv-arguments");
    const entry = () => statusBarEntry(s.page, "QuillVane");

    before(async () => {
        assert.ok(!existsSync("/usr/local/bin/quillvane"), "a backend at /usr/local/bin/quillvane would be found");
        s = await openSession({
            files: firstRunFiles,
            // Only uv is on PATH: no backend.
            onPath: ["tools"],
            prepare: (fx) => {
                writeUvStandin(join(fx.dirs.base, "tools"), join(fx.dirs.base, "uv-arguments"));
                before0 = clientTexts(fx);
            },
        });
        await waitForActivation(s.link);
    });

    after(async () => {
        if (s) assert.equal(await s.close(), 0, "the editor reports the agent run as passed");
    });

    it("warns once at start-up, with Install, Locate… and Don't Show Again", async () => {
        const t = await notification(s, missingText);
        assert.equal(await notificationMessage(t), missingText);
        assert.deepEqual(await notificationButtons(t), ["Install", "Locate…", "Don't Show Again"]);
        assert.equal(await t.locator(".codicon-warning").count(), 1, "a warning");
    });

    it("writes nothing to any client, and says why in the output", async () => {
        await waitFor("the output's reason", () =>
            output().includes("[QuillVane] Not registering the MCP server: the quillvane tool was not found.\n"),
        );
        assert.deepEqual(clientTexts(s.fx), before0);
        assert.deepEqual(recorded(recordPath(s.fx.dirs)), []);
    });

    it("the status-bar entry keeps its text, takes the warning background and says what is missing", async () => {
        await entry().waitFor();
        assert.equal((await entry().innerText()).trim(), "QuillVane");
        assert.equal(await hasWarningBackground(entry()), true);
        assert.equal(await statusBarTooltip(s.page, entry()), "QuillVane: the quillvane tool was not found");
    });

    it("slicing shows the same text as an error with Install and Locate…", async () => {
        await clearNotifications(s);
        await s.link.call("openFile", { path: join(s.fx.dirs.workspace, "src/app.py") });
        // The command waits for the user's answer, which dismissing gives.
        const sliced = execute("quillvane.sliceActiveFile");
        const t = await notification(s, missingText);
        assert.equal(await notificationMessage(t), missingText);
        assert.deepEqual(await notificationButtons(t), ["Install", "Locate…"]);
        assert.equal(await t.locator(".codicon-error").count(), 1, "an error");
        assert.doesNotMatch(output(), /not found on PATH/);
        await clearNotifications(s);
        await sliced;
        await execute("workbench.action.closeAllEditors");
    });

    it("Install runs `uv tool install quillvane-ai` as a task, then says the program is still not found", async () => {
        await clearNotifications(s);
        await entry().click();
        const menu = await waitForQuickInput(s.page);
        assert.equal((await quickPickRows(menu))[0].label, "Install the quillvane Tool");
        await menu.locator(".monaco-list-row").first().click();
        await closeQuickInput(s.page);

        const t = await notification(
            s,
            "quillvane-ai was installed, but QuillVane cannot find the quillvane program. Pick it with Locate…",
            { timeoutMs: 60_000 },
        );
        assert.deepEqual(await notificationButtons(t), ["Locate…"]);
        assert.deepEqual(uvArguments(uvArgs()), ["tool", "install", "quillvane-ai"]);
        const [task] = await s.link.call("tasks");
        assert.equal(task.name, "Install quillvane-ai");
        assert.match(task.execution.process, /(^|\/)uv$/, "a process, not a shell");
        assert.deepEqual(task.execution.args, ["tool", "install", "quillvane-ai"]);
        assert.equal(task.exitCode, 0);
        assert.equal(await hasWarningBackground(entry()), true);
    });

    it("Locate… takes the program picked in the file dialog: stored, announced, entries written", async () => {
        const program = writeBackendProgram(join(s.fx.dirs.base, "picked"));
        const n = s.fx.standinCalls().length;
        const t = await notification(s, "Pick it with Locate…");
        await clickNotificationButton(t, "Locate…");
        await pickInFileDialog(s.page, program);

        await notification(s, `QuillVane found quillvane at ${program}.`, { timeoutMs: 30_000 });
        assert.equal(await s.link.call("userSetting", { key: "quillvane.binaryPath" }), program);
        // The check started it and had its answer to initialize.
        assert.deepEqual(
            s.fx
                .standinCalls()
                .slice(n, n + 2)
                .map((c) => c.argv ?? c.request),
            [["mcp"], "initialize"],
        );

        const texts = await waitFor("entries in the clients' files", () => {
            const now = clientTexts(s.fx);
            return Object.values(now).every((text) => text?.includes("quillvane")) && now;
        });
        const mcp = (name, key) => jsonEntry(texts[name], key);
        const entryOf = ({ command, args }) => ({ command, args });
        for (const name of ["claude", "cursorHome", "gemini"])
            assert.deepEqual(entryOf(mcp(name)), { command: program, args: ["mcp"] }, name);
        assert.deepEqual(Object.keys(JSON.parse(texts.claude).mcpServers), ["files", "quillvane"]);
        assert.match(texts.codex, new RegExp(`^command = ${JSON.stringify(program)}$`, "m"));
        // The workspace's file travels with the repository: the bare name.
        assert.deepEqual(entryOf(mcp("vscodeWorkspace", "servers")), { command: "quillvane", args: ["mcp"] });

        assert.equal(await hasWarningBackground(entry()), false);
        assert.equal(await statusBarTooltip(s.page, entry()), normalTooltip);
    });

    it("slicing then runs the program picked", async () => {
        await clearNotifications(s);
        await s.link.call("openFile", { path: join(s.fx.dirs.workspace, "src/app.py") });
        const n = s.fx.standinCalls().length;
        await execute("quillvane.sliceActiveFile");
        await notification(s, "QuillVane Sliced Context: 842 tokens, 17 nodes.");
        assert.equal(s.fx.standinCalls()[n].argv[0], "slice");
        await execute("workbench.action.closeAllEditors");
    });
});
