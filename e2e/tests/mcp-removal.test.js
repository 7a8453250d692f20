// Taking the MCP registration back inside the editor: the setting that turns
// the start-up pass off, entries the user removed by hand staying removed, and
// the command that removes exactly what we wrote. Two starts over one set of
// folders, as a user would see them.
import { describe, it, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { isDeepStrictEqual } from "node:util";
import { installPackage, openSession, waitForActivation } from "../lib/session.js";
import { clientFiles, latestOutputChannelText, makeFixtures, standinBinDir } from "../lib/fixtures.js";
import { byFile, recordPath, recorded, registration } from "../lib/mcp-record.js";
import { waitFor } from "../lib/wait.js";
import {
    clearNotifications,
    clickNotificationButton,
    notification,
    notificationButtons,
    notificationMessage,
} from "../lib/ui.js";

// The user's own files name the program found on PATH by its full path; the
// workspace's file, which travels with the repository, by its bare name.
const clientEntry = { command: join(standinBinDir, "quillvane"), args: ["mcp"] };
const editorEntry = { type: "stdio", command: "quillvane", args: ["mcp"] };
const written = (doc) => JSON.stringify(doc, null, 2);
const setting = "quillvane.autoRegisterMCP";

// Claude Desktop's file gets our member beside the user's; Cursor's per-user
// file and the workspace's .vscode/mcp.json are created; the workspace's
// Cursor file holds the user's own entry, the same as ours.
const files = {
    ...clientFiles,
    cursorWorkspace: {
        in: "workspace",
        path: ".cursor/mcp.json",
        text: '{"mcpServers": {"quillvane": {"args": ["mcp"], "command": "quillvane"}}}\n',
    },
};
const claudeDoc = JSON.parse(files.claude.text);
const claudeWithOurs = written({ ...claudeDoc, mcpServers: { ...claudeDoc.mcpServers, quillvane: clientEntry } });
// The user takes our member out by hand, in a format of their own.
const claudeByHand = JSON.stringify(claudeDoc) + "\n";

const removedMessage = (count) =>
    `QuillVane removed its MCP server from ${count} location(s). It is registered again at the next start unless quillvane.autoRegisterMCP is off.`;

describe("taking the MCP registration back", () => {
    let fx;
    let s;
    // An empty XDG_STATE_HOME counts as unset: the record lies under the home folder.
    const env = { XDG_STATE_HOME: "" };
    const path = (f) => join(fx.dirs[f.in], f.path);
    const read = (f) => readFileSync(path(f), "utf8");
    const execute = (command, ...args) => s.link.call("execute", { command, args });
    const output = () => latestOutputChannelText(fx.dirs);
    const outputHas = (text) =>
        waitFor(`output channel holds ${JSON.stringify(text)}`, () => output().includes(text), { timeoutMs: 30_000 });
    const settingsFile = () => join(fx.dirs.userData, "User/settings.json");
    const userSettings = () => JSON.parse(readFileSync(settingsFile(), "utf8"));
    const record = () => recorded(recordPath(fx.dirs, ""));
    // What each registration says, by file.
    const registrations = () =>
        record()
            .map((r) => ({ ...registration(r), removedByUser: r.removedByUser === true }))
            .sort(byFile);
    const ours = (f, created, removedByUser = false) => ({
        file: path(f),
        serversKey: f === files.vscodeWorkspace ? "servers" : "mcpServers",
        name: "quillvane",
        value: f === files.vscodeWorkspace ? editorEntry : clientEntry,
        createdFile: created,
        createdServers: created,
        removedByUser,
    });
    const allWritten = () =>
        [ours(files.claude, false), ours(files.cursorHome, true), ours(files.vscodeWorkspace, true)].sort(byFile);

    async function configure(count) {
        await execute("quillvane.configureMCP");
        const t = await notification(s, "locations)!");
        assert.equal(
            await notificationMessage(t),
            `🎉 QuillVane successfully configured for Claude Desktop & Cursor (${count} locations)!`,
        );
    }

    async function closeSession() {
        if (!s) return;
        const status = await s.close();
        s = undefined;
        assert.equal(status, 0, "the editor reports the agent run as passed");
    }

    before(async () => {
        fx = makeFixtures(files);
        await installPackage(fx);
    });

    after(() => fx?.cleanup());

    describe("a start with the setting off in the user settings", () => {
        before(async () => {
            writeFileSync(settingsFile(), written({ ...userSettings(), [setting]: false }));
            s = await openSession({ fx, env });
            await waitForActivation(s.link);
        });

        after(closeSession);

        it("writes nothing and keeps no record", async () => {
            await outputHas("[QuillVane] In-Memory AST Slicer & SWE Agent Activated.\n");
            assert.equal(read(files.claude), files.claude.text);
            for (const f of [files.cursorHome, files.vscodeWorkspace]) assert.equal(existsSync(path(f)), false);
            assert.equal(read(files.cursorWorkspace), files.cursorWorkspace.text);
            assert.equal(existsSync(recordPath(fx.dirs, "")), false);
            assert.doesNotMatch(output(), /Auto-registered/);
        });

        it("the configure command still writes, and records what it wrote", async () => {
            await clearNotifications(s);
            await configure(3);
            assert.equal(read(files.claude), claudeWithOurs);
            assert.equal(read(files.cursorHome), written({ mcpServers: { quillvane: clientEntry } }));
            assert.equal(read(files.vscodeWorkspace), written({ servers: { quillvane: editorEntry } }));
            assert.equal(read(files.cursorWorkspace), files.cursorWorkspace.text);
            assert.deepEqual(registrations(), allWritten());
        });
    });

    describe("the next start, after the user removed two entries by hand", () => {
        before(async () => {
            // The user turns the setting back on and takes two of our entries out by hand.
            const { [setting]: off, ...others } = userSettings();
            assert.equal(off, false);
            writeFileSync(settingsFile(), written(others));
            writeFileSync(path(files.claude), claudeByHand);
            rmSync(path(files.cursorHome));
            s = await openSession({ fx, env });
            await waitForActivation(s.link);
        });

        after(closeSession);

        beforeEach(() => clearNotifications(s));

        it("leaves them removed, says nothing about them, and remembers that the user removed them", async () => {
            await outputHas("[QuillVane] In-Memory AST Slicer & SWE Agent Activated.\n");
            const expected = [
                ours(files.claude, false, true),
                ours(files.cursorHome, true, true),
                ours(files.vscodeWorkspace, true),
            ].sort(byFile);
            // The start-up pass runs once activation is over, a file at a time.
            await waitFor("the start-up pass's record", () => isDeepStrictEqual(registrations(), expected)).catch(
                () => {},
            );
            assert.deepEqual(registrations(), expected);
            assert.equal(read(files.claude), claudeByHand);
            assert.equal(existsSync(path(files.cursorHome)), false);
            assert.equal(read(files.vscodeWorkspace), written({ servers: { quillvane: editorEntry } }));
            for (const f of [files.claude, files.cursorHome]) {
                assert.ok(!output().includes(path(f)), `nothing logged about ${path(f)}:\n${output()}`);
            }
        });

        it("the remove command drops what the user removed without a word and removes the rest", async () => {
            await execute("quillvane.removeMCPRegistration");
            const t = await notification(s, removedMessage(1));
            assert.equal(await notificationMessage(t), removedMessage(1));
            assert.deepEqual(await notificationButtons(t), ["Turn Off", "View Output"]);
            await outputHas(`[QuillVane] Removed MCP server from: ${path(files.vscodeWorkspace)}\n`);
            for (const f of [files.claude, files.cursorHome]) {
                assert.ok(!output().includes(path(f)), `nothing logged about ${path(f)}:\n${output()}`);
            }
            // The file was ours: created by the pass and now empty.
            assert.equal(existsSync(path(files.vscodeWorkspace)), false);
            assert.equal(read(files.claude), claudeByHand);
            assert.deepEqual(record(), []);
        });

        it("the configure command writes every entry again", async () => {
            await configure(3);
            assert.equal(read(files.claude), claudeWithOurs);
            assert.equal(read(files.cursorHome), written({ mcpServers: { quillvane: clientEntry } }));
            assert.equal(read(files.vscodeWorkspace), written({ servers: { quillvane: editorEntry } }));
            assert.deepEqual(registrations(), allWritten());
        });

        it("the remove command removes our unchanged entries, leaves a changed one, and Turn Off turns the start-up pass off", async () => {
            // The user changes our entry in the workspace's file.
            const changed = written({ servers: { quillvane: { ...editorEntry, env: { QUILLVANE_LOG: "debug" } } } });
            writeFileSync(path(files.vscodeWorkspace), changed);

            await execute("quillvane.removeMCPRegistration");
            const removed = await notification(s, removedMessage(2));
            assert.equal(await notificationMessage(removed), removedMessage(2));
            assert.deepEqual(await notificationButtons(removed), ["Turn Off", "View Output"]);
            const left = await notification(s, "as they were.");
            assert.equal(
                await notificationMessage(left),
                "QuillVane left 1 location(s) as they were. See the output for details.",
            );
            assert.deepEqual(await notificationButtons(left), ["View Output"]);
            for (const f of [files.claude, files.cursorHome]) {
                await outputHas(`[QuillVane] Removed MCP server from: ${path(f)}\n`);
            }
            await outputHas(`[QuillVane] Left ${path(files.vscodeWorkspace)}: the entry was changed or removed\n`);

            // Every other member keeps its value and place, in the pass's format.
            assert.equal(read(files.claude), written(claudeDoc));
            assert.equal(existsSync(path(files.cursorHome)), false);
            assert.equal(read(files.vscodeWorkspace), changed);
            assert.equal(
                read(files.cursorWorkspace),
                files.cursorWorkspace.text,
                "the user's own entry, byte for byte",
            );
            assert.deepEqual(record(), []);

            assert.equal(setting in userSettings(), false);
            await clickNotificationButton(removed, "Turn Off");
            await waitFor("the setting off in the user settings", () => userSettings()[setting] === false);
        });

        it("the remove command with nothing of ours left says so", async () => {
            await execute("quillvane.removeMCPRegistration");
            const t = await notification(s, "no MCP registration");
            assert.equal(await notificationMessage(t), "QuillVane has no MCP registration of its own to remove.");
            assert.deepEqual(await notificationButtons(t), []);
        });
    });
});
