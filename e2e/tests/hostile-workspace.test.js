// A cloned repository whose MCP files are traps: .vscode/mcp.json links to a
// FIFO (reading it would block the extension host for good) and .cursor/mcp.json
// links to a file outside the workspace (writing it would change the user's
// own file). The editor opens, the registration pass skips both, and a loud
// pass says that it could not configure them.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { openSession, waitForActivation } from "../lib/session.js";
import { outputChannelText } from "../lib/fixtures.js";
import { waitFor } from "../lib/wait.js";
import { clearNotifications, notification, notificationButtons, notificationMessage } from "../lib/ui.js";

const outsideText = '{"mcpServers": {"mine": {"command": "my-server"}}}\n';

describe("QuillVane in a workspace with hostile MCP files", () => {
    let s;
    let ws;
    let outside;
    const output = () => outputChannelText(s.fx.dirs);
    const outputHas = (text) => waitFor(`output channel holds ${JSON.stringify(text)}`, () => output().includes(text));

    before(async () => {
        s = await openSession({
            prepare: (fx) => {
                const { workspace, base } = fx.dirs;
                mkdirSync(join(workspace, "build"));
                execFileSync("mkfifo", [join(workspace, "build/pipe")]);
                symlinkSync(join(workspace, "build/pipe"), join(workspace, ".vscode/mcp.json"));
                outside = join(base, "outside-mcp.json");
                writeFileSync(outside, outsideText);
                rmSync(join(workspace, ".cursor/mcp.json"));
                symlinkSync(outside, join(workspace, ".cursor/mcp.json"));
            },
        });
        ws = s.fx.dirs.workspace;
        await waitForActivation(s.link);
    });

    after(async () => {
        if (s) assert.equal(await s.close(), 0, "the editor reports the agent run as passed");
    });

    it("opens, skips both files at activation and stays responsive", async () => {
        await outputHas(`[QuillVane] Skipping ${join(ws, ".cursor/mcp.json")}: links outside the workspace\n`);
        await outputHas(`[QuillVane] Skipping ${join(ws, ".vscode/mcp.json")}: not a regular file\n`);
        assert.equal(readFileSync(outside, "utf8"), outsideText, "the file outside the workspace is untouched");

        await clearNotifications(s);
        await s.link.call("execute", { command: "quillvane.hardwareHealth" });
        await notification(s, "QuillVane Hardware Status: ");
    });

    it("a loud pass that could not configure them says so, and does not claim success", async () => {
        await clearNotifications(s);
        await s.link.call("execute", { command: "quillvane.configureMCP" });
        const t = await notification(s, "could not configure");
        assert.equal(
            await notificationMessage(t),
            "QuillVane could not configure 2 location(s). See the output for details.",
        );
        assert.deepEqual(await notificationButtons(t), ["View Output"]);
        const shown = await s.page.locator(".notifications-center .notification-list-item-message").allInnerTexts();
        assert.ok(!shown.some((m) => /already configured|successfully configured/.test(m)), JSON.stringify(shown));
    });
});
