// Install on a machine with Debian's pipx and no backend: pipx installs a
// stand-in quillvane-ai wheel from a local folder, with no package index
// (Debian's pipx then fails to upgrade its shared libraries, says so, and
// installs all the same), and the extension finds the program at once.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openSession, waitForActivation } from "../lib/session.js";
import { buildBackendWheel } from "../lib/backend-tools.js";
import { clientTexts, firstRunFiles, jsonEntry } from "../lib/first-run.js";
import { recordPath, recorded } from "../lib/mcp-record.js";
import { waitFor } from "../lib/wait.js";
import {
    clickNotificationButton,
    hasWarningBackground,
    notification,
    statusBarEntry,
    statusBarTooltip,
} from "../lib/ui.js";

const pipx = "/usr/bin/pipx";
const missingText =
    "QuillVane needs its backend tool, quillvane (Python package quillvane-ai), and could not find it on this machine.";

describe("Install through pipx", () => {
    let s;
    let wheels;

    before(async () => {
        assert.ok(existsSync(pipx), `${pipx}: missing; make test-deps installs Debian's pipx`);
        wheels = mkdtempSync(join(tmpdir(), "quillvane-wheels-"));
        await buildBackendWheel(wheels);
        s = await openSession({
            files: firstRunFiles,
            onPath: [],
            env: { PIP_NO_INDEX: "1", PIP_FIND_LINKS: wheels },
        });
        await waitForActivation(s.link);
    });

    after(async () => {
        try {
            if (s) assert.equal(await s.close(), 0, "the editor reports the agent run as passed");
        } finally {
            if (wheels) rmSync(wheels, { recursive: true, force: true });
        }
    });

    it("the start-up notice's Install runs pipx in a task; the program is found without a reload", async () => {
        const program = join(s.fx.dirs.home, ".local/bin/quillvane");
        const t = await notification(s, missingText);
        await clickNotificationButton(t, "Install");
        await notification(s, `QuillVane found quillvane at ${program}.`, { timeoutMs: 180_000 });

        const tasks = await s.link.call("tasks");
        assert.deepEqual(tasks, [
            {
                name: "Install quillvane-ai",
                execution: { process: tasks[0].execution.process, args: ["install", "quillvane-ai"] },
                exitCode: 0,
            },
        ]);
        assert.match(tasks[0].execution.process, /(^|\/)pipx$/, "a process, not a shell");
        assert.ok(existsSync(join(s.fx.dirs.home, ".local/pipx/venvs/quillvane-ai")), "pipx's environment");
        // The check ran the installed program: the stand-in answered initialize.
        assert.deepEqual(
            s.fx
                .standinCalls()
                .slice(0, 2)
                .map((c) => c.argv ?? c.request),
            [["mcp"], "initialize"],
        );

        const entry = statusBarEntry(s.page, "QuillVane");
        assert.equal(await hasWarningBackground(entry), false);
        assert.equal(await statusBarTooltip(s.page, entry), "QuillVane: In-Memory AST Context Slicer (<1,200 Tokens)");

        // The quiet pass that follows writes every client's entry, the user's
        // files with the program's full path.
        const texts = await waitFor("entries in the clients' files", () => {
            const now = clientTexts(s.fx);
            return Object.values(now).every((text) => text?.includes("quillvane")) && now;
        });
        for (const name of ["claude", "cursorHome", "gemini"]) {
            const { command, args } = jsonEntry(texts[name]);
            assert.deepEqual({ command, args }, { command: program, args: ["mcp"] }, name);
        }
        assert.match(texts.codex, new RegExp(`^command = ${JSON.stringify(program)}$`, "m"));
        assert.equal(jsonEntry(texts.vscodeWorkspace, "servers").command, "quillvane");
        assert.deepEqual(
            recorded(recordPath(s.fx.dirs))
                .filter((r) => r.file.startsWith(s.fx.dirs.home))
                .map((r) => r.value.command),
            Array(4).fill(program),
        );
    });
});
