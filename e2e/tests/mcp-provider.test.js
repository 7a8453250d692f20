// Our server in the editor's own MCP server list. Editors from 1.101 on take
// it from our provider, so a workspace without a .vscode folder lists it too;
// older editors activate the same package as before, with no error of ours in
// their logs.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import {
    chmodSync,
    existsSync,
    mkdirSync,
    readFileSync,
    readdirSync,
    renameSync,
    rmSync,
    writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { isDeepStrictEqual } from "node:util";
import { build } from "../lib/build.js";
import { outputChannelText, repoRoot, standinBinDir } from "../lib/fixtures.js";
import { mcpServerRows, startFromList } from "../lib/mcp-list.js";
import { extensionId, openSession, waitForActivation } from "../lib/session.js";
import { notification } from "../lib/ui.js";
import { waitFor } from "../lib/wait.js";

const manifest = JSON.parse(readFileSync(join(repoRoot, "extension/package.json"), "utf8"));
const [major, minor] = build.editor.split(".").map(Number);
const hasProviderApi = major > 1 || minor >= 101;
const noProviderApi = !hasProviderApi && `editor ${build.editor} has no MCP server provider API`;

const activated = "[QuillVane] In-Memory AST Slicer & SWE Agent Activated.\n";
const editorEntry = { type: "stdio", command: "quillvane", args: ["mcp"] };
const ourWorkspaceFile = JSON.stringify({ servers: { quillvane: editorEntry } }, null, 2);
// The provider's server, as the list shows it before it has run.
const providerRow = {
    id: `${extensionId.toLowerCase()}/QuillVane`,
    label: "QuillVane",
    state: "Stopped",
    group: "QuillVane",
};
const fileRow = { label: "quillvane", state: "Stopped", group: "workspace/.vscode/mcp.json" };
const withoutId = ({ id: _id, ...row }) => row;
const batchFileRefusal = (file) =>
    `QuillVane cannot run the batch file ${file}. Point quillvane.binaryPath at quillvane.exe.`;

// Waits until the list shows `expected`, which the editor fills a source at a
// time; a row expected without an id is compared without one.
async function listShows(s, expected) {
    let seen;
    await waitFor(
        `the MCP server list to show ${JSON.stringify(expected)}`,
        async () => {
            const rows = await mcpServerRows(s);
            seen = rows.map((row, i) => (expected[i] && !("id" in expected[i]) ? withoutId(row) : row));
            return isDeepStrictEqual(seen, expected);
        },
        { timeoutMs: 60_000 },
    ).catch(() => undefined);
    assert.deepEqual(seen, expected);
}

// The extension host's log entries at warning or error level that name our
// extension (its id or its installed folder), once the log shows it activated.
async function ourLoggedProblems(dirs) {
    const logs = join(dirs.userData, "logs");
    const hostLogs = () =>
        readdirSync(logs, { recursive: true })
            .filter((f) => /exthost\d*\/\w*exthost\.log$/i.test(f))
            .map((f) => readFileSync(join(logs, f), "utf8"))
            .join("");
    const text = await waitFor("our activation in the extension host log", () => {
        const t = hostLogs();
        return t.includes(`ExtensionService#_doActivateExtension ${extensionId}`) && t;
    });
    // An entry is its dated line and the lines (a stack) up to the next one.
    const entries = text.split(/\n(?=\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)/);
    return entries.filter((e) => /^\S+ \S+ \[(error|warning)\]/.test(e) && /quillvane-ai/i.test(e));
}

describe("the editor's own MCP server list", () => {
    describe("a workspace without a .vscode folder", () => {
        let s;
        const output = () => outputChannelText(s.fx.dirs);

        before(async () => {
            s = await openSession({ files: {} });
            await waitForActivation(s.link);
        });

        after(async () => {
            if (s) assert.equal(await s.close(), 0, "the editor reports the agent run as passed");
        });

        it("activates as on every build: every command, one output line, no error of ours in the log", async () => {
            const ours = await s.link.call("commands", { prefix: "quillvane." });
            for (const { command } of manifest.contributes.commands) assert.ok(ours.includes(command), command);
            await waitFor("the activation line", () => output().includes(activated));
            assert.equal(output(), activated);
            assert.deepEqual(await ourLoggedProblems(s.fx.dirs), []);
            assert.doesNotMatch(s.server.log(), /quillvane-ai/i);
        });

        it("lists QuillVane under our provider's name", { skip: noProviderApi }, async () => {
            await listShows(s, [providerRow]);
        });

        it(
            "refuses a start by a batch file with the commands' message, and starts nothing",
            { skip: noProviderApi },
            async () => {
                const batch = join(s.fx.dirs.home, "tools", "quillvane.cmd");
                mkdirSync(join(s.fx.dirs.home, "tools"), { recursive: true });
                writeFileSync(batch, `#!/bin/sh\nexec '${join(standinBinDir, "quillvane")}' "$@"\n`);
                chmodSync(batch, 0o755);
                await setBinaryPath(s, batch);
                const n = s.fx.standinCalls().length;
                await startFromList(s, "QuillVane");
                await notification(s, batchFileRefusal(batch));
                await listShows(s, [providerRow]);
                assert.deepEqual(s.fx.standinCalls().slice(n), []);
            },
        );

        it(
            "starts the program found at the start; the stand-in answers tools/list and its tool reaches the editor",
            { skip: noProviderApi },
            async () => {
                // Outside PATH, so only the setting, read again at the start, names it.
                const program = join(s.fx.dirs.home, "tools", "quillvane-wrapper");
                writeFileSync(
                    program,
                    `#!/bin/sh\necho '{"wrapper":"ran"}' >> "$QUILLVANE_STANDIN_LOG"\nexec '${join(standinBinDir, "quillvane")}' "$@"\n`,
                );
                chmodSync(program, 0o755);
                await setBinaryPath(s, program);
                const n = s.fx.standinCalls().length;
                await startFromList(s, "QuillVane");
                const calls = await waitFor(
                    "the server started and its tools listed",
                    () => {
                        const c = s.fx.standinCalls().slice(n);
                        return c.length >= 4 && c;
                    },
                    { timeoutMs: 60_000 },
                );
                assert.deepEqual(
                    calls.slice(0, 4).map((c) => c.wrapper ?? c.request ?? c.argv),
                    ["ran", ["mcp"], "initialize", "tools/list"],
                );
                const tool = await waitFor(
                    "our tool among the editor's tools",
                    async () => (await s.link.call("lmTools")).find((t) => t.tags.includes("mcp")),
                    { timeoutMs: 60_000 },
                );
                assert.match(tool.name, /echo$/);
                assert.deepEqual(
                    await s.link.call("invokeTool", { name: tool.name, input: { text: "from the list" } }),
                    [`from the list (quillvane stand-in ${join(standinBinDir, "quillvane")})`],
                );
                await listShows(s, [{ ...providerRow, state: "Running" }]);
                await setBinaryPath(s, undefined);
            },
        );

        it(
            "is not listed while .vscode/mcp.json holds our entry, and is again once that file is gone",
            { skip: noProviderApi },
            async () => {
                const folder = join(s.fx.dirs.workspace, ".vscode");
                const away = join(s.fx.dirs.home, "moved-vscode");
                mkdirSync(folder);
                writeFileSync(join(folder, "mcp.json"), ourWorkspaceFile);
                await listShows(s, [fileRow]);
                // The file goes with its folder: deleted, or the folder moved away.
                rmSync(folder, { recursive: true });
                await listShows(s, [providerRow]);
                mkdirSync(away);
                writeFileSync(join(away, "mcp.json"), ourWorkspaceFile);
                renameSync(away, folder);
                await listShows(s, [fileRow]);
                renameSync(folder, away);
                await listShows(s, [providerRow]);
            },
        );
    });

    describe("a workspace whose .vscode/mcp.json holds our entry", { skip: noProviderApi }, () => {
        let s;
        const files = { vscodeWorkspace: { in: "workspace", path: ".vscode/mcp.json", text: ourWorkspaceFile } };

        before(async () => {
            s = await openSession({ files });
            await waitForActivation(s.link);
        });

        after(async () => {
            if (s) assert.equal(await s.close(), 0, "the editor reports the agent run as passed");
        });

        it("lists quillvane once, from the file", async () => {
            await listShows(s, [fileRow]);
            // Our provider has answered by the time the list is drawn again; it adds nothing.
            for (let i = 0; i < 3; i++) {
                await new Promise((resolve) => setTimeout(resolve, 1000));
                assert.deepEqual((await mcpServerRows(s)).map(withoutId), [fileRow]);
            }
            assert.equal(readFileSync(join(s.fx.dirs.workspace, ".vscode/mcp.json"), "utf8"), ourWorkspaceFile);
        });
    });
});

// Sets (or, given undefined, removes) quillvane.binaryPath as a user does, in
// the editor, and waits until extensions read it. The setting belongs to the
// machine: in code-server, a remote window, it goes in the remote settings.
async function setBinaryPath(s, value) {
    const file = join(s.fx.dirs.userData, "Machine/settings.json");
    const settings = {
        ...(existsSync(file) ? JSON.parse(readFileSync(file, "utf8")) : {}),
        "quillvane.binaryPath": value,
    };
    await s.link.call("saveUserSettings", { text: JSON.stringify(settings, null, 2), remote: true });
    await waitFor(
        `quillvane.binaryPath ${value ?? "removed"}`,
        async () => ((await s.link.call("userSetting", { key: "quillvane.binaryPath" })) ?? undefined) === value,
    );
}
