// The MCP entries our registration pass writes, used by real MCP clients: the
// SDK's stdio client reading each file as its client does, and the editor
// itself (its code lens on the workspace file, its language-model tools, its
// discovery of the other clients' files).
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { isDeepStrictEqual } from "node:util";
import { openSession, waitForActivation } from "../lib/session.js";
import { clientFiles, standinBinDir } from "../lib/fixtures.js";
import { editorHasMcp } from "../lib/build.js";
import { runClient } from "../lib/mcp-client.js";
import { waitFor } from "../lib/wait.js";
import { waitForQuickInput } from "../lib/ui.js";
import { mcpServerRows } from "../lib/mcp-list.js";

const standin = join(standinBinDir, "quillvane");
// A server start as the stand-in logs it: the start line (its folder is the
// editor's choice), then the requests that list the tools.
const startAndList = (lines) => lines.slice(0, 3).map((line) => line.request ?? line.argv);
const started = [["mcp"], "initialize", "tools/list"];
const answerOf = (text) => `${text} (quillvane stand-in ${standin})`;
// Every candidate folder exists and every file takes our entry.
const files = { ...clientFiles, cursorWorkspace: { in: "workspace", path: ".cursor/mcp.json" } };

// How each client finds our server in its file. The user's own files name the
// program by the full path it was found at, so a client started from the
// desktop, without the user's shell PATH, starts it; the workspace's files
// travel with the repository and name it by its bare name, found on PATH.
const clients = [
    { name: "Claude Desktop", file: files.claude, key: "mcpServers", command: standin },
    { name: "Cursor, per user", file: files.cursorHome, key: "mcpServers", command: standin },
    { name: "Cursor, per workspace", file: files.cursorWorkspace, key: "mcpServers", command: "quillvane" },
    {
        name: "the editor, per workspace",
        file: files.vscodeWorkspace,
        key: "servers",
        type: "stdio",
        command: "quillvane",
    },
];

describe("MCP clients use the entries we write", () => {
    let s;
    const path = (f) => join(s.fx.dirs[f.in], f.path);
    const execute = (command, ...args) => s.link.call("execute", { command, args });
    // Resolves with the stand-in's log lines after `before`, once `count` have arrived.
    const linesAfter = (before, count) =>
        waitFor(
            `${count} stand-in log line(s)`,
            () => {
                const lines = s.fx.standinCalls().slice(before);
                return lines.length >= count && lines;
            },
            { timeoutMs: 60_000 },
        );
    const mcpTools = async () => (await s.link.call("lmTools")).filter((t) => t.tags.includes("mcp"));

    before(async () => {
        s = await openSession({ files, applicationState: trustCursorGlobal });
        await waitForActivation(s.link);
        // The start-up pass runs once activation is over, a file at a time.
        await waitFor("the start-up pass's entries", () =>
            clients.every((c) => {
                try {
                    return JSON.parse(readFileSync(path(c.file), "utf8"))[c.key]?.quillvane !== undefined;
                } catch {
                    return false;
                }
            }),
        );
    });

    after(async () => {
        if (s) assert.equal(await s.close(), 0, "the editor reports the agent run as passed");
    });

    describe("the SDK stdio client, through each file", () => {
        for (const c of clients) {
            it(c.name, async () => {
                const entry = JSON.parse(readFileSync(path(c.file), "utf8"))[c.key].quillvane;
                if (c.type) assert.equal(entry.type, c.type);
                const { command, args, env } = entry;
                assert.deepEqual({ command, args, env }, { command: c.command, args: ["mcp"], env: undefined });

                // The user's environment; the SDK passes on only HOME, LOGNAME,
                // PATH, SHELL, TERM and USER, so the stand-in's log setting stays behind.
                // A full path must start with the system's PATH alone, without the stand-in's folder.
                const systemPath = process.env.PATH;
                assert.ok(
                    !systemPath.split(":").includes(standinBinDir),
                    "the stand-in's folder is not on the system's PATH",
                );
                const n = s.fx.standinCalls().length;
                const user = {
                    HOME: s.fx.dirs.home,
                    PATH: c.command === standin ? systemPath : `${standinBinDir}:${systemPath}`,
                    USER: "root",
                    LOGNAME: "root",
                    SHELL: "/bin/bash",
                    TERM: "xterm",
                    QUILLVANE_STANDIN_LOG: s.fx.standin.log,
                };
                const ran = await runClient({ command, args, env }, { env: user, cwd: s.fx.dirs.home, text: c.name });
                assert.deepEqual(ran.serverInfo, { name: "quillvane-standin", version: "0.0.0" });
                assert.deepEqual(ran.tools, [{ name: "echo", annotations: { readOnlyHint: true } }]);
                assert.deepEqual(ran.answer, [answerOf(c.name)]);
                assert.deepEqual(
                    s.fx.standinCalls().slice(n),
                    [],
                    "nothing reached the stand-in outside the SDK default variables",
                );
            });
        }
    });

    describe("the editor", { skip: !editorHasMcp && "this editor build has no MCP support" }, () => {
        it("starts our server from the code lens on the workspace file, lists its tool and runs it", async () => {
            const file = path(files.vscodeWorkspace);
            const lenses = await waitFor(
                "a Start lens on our entry",
                async () => {
                    const found = (await s.link.call("codeLenses", { path: file })).filter(
                        (l) => l.command?.id === "workbench.mcp.startServer",
                    );
                    return found.length > 0 && found;
                },
                { timeoutMs: 60_000 },
            );
            // The lens stands on the line of "quillvane" under "servers".
            const text = readFileSync(file, "utf8").split("\n");
            assert.equal(lenses.length, 1);
            assert.match(text[lenses[0].line], /^ {4}"quillvane": \{$/);

            const n = s.fx.standinCalls().length;
            // The command returns once the process is spawned; the tool follows.
            await execute(lenses[0].command.id, ...lenses[0].command.arguments);
            const [tool] = await waitFor(
                "our tool among the editor's tools",
                async () => {
                    const tools = await mcpTools();
                    return tools.length > 0 && tools;
                },
                { timeoutMs: 60_000 },
            );
            assert.match(tool.name, /echo$/);
            assert.equal(tool.description, "Echoes the text back, tagged with the QuillVane stand-in that answered.");
            assert.deepEqual(startAndList(await linesAfter(n, 3)), started);

            assert.deepEqual(await s.link.call("invokeTool", { name: tool.name, input: { text: "from the editor" } }), [
                answerOf("from the editor"),
            ]);
            assert.deepEqual(s.fx.standinCalls().slice(n + 3), [{ request: "tools/call" }]);
        });

        it("lists the entries in the other clients' files beside its own", async () => {
            // Each file's servers stand under its name; Claude Desktop's own server stays.
            const expected = {
                "workspace/.vscode/mcp.json": ["quillvane"],
                "workspace/.cursor/mcp.json": ["quillvane"],
                "Claude Desktop": ["files", "quillvane"],
                "Cursor (Global)": ["quillvane"],
            };
            const grouped = (rows) =>
                Object.fromEntries(
                    Object.keys(expected).map((name) => [
                        name,
                        rows.filter((r) => r.group.startsWith(name)).map((r) => r.label),
                    ]),
                );
            // The editor fills the list source by source, a server at a time.
            let seen;
            await waitFor("every server under its source", async () => {
                seen = grouped(await mcpServerRows(s));
                return isDeepStrictEqual(seen, expected);
            }).catch(() => undefined);
            assert.deepEqual(seen, expected);
        });

        // Newer builds enable one server of several of the same name (here the
        // workspace file's) and register no tools for the others; the user
        // enables the one they want in its options, which disables the rest.
        async function enableShadowed(id) {
            void execute("workbench.mcp.serverOptions", id);
            const picker = await waitForQuickInput(s.page);
            const rows = picker.locator(".monaco-list-row");
            await rows.first().waitFor();
            const enable = rows.filter({ hasText: "Enable Server (Workspace)" });
            if (await enable.count()) await enable.click();
            else await s.page.keyboard.press("Escape");
            await picker.waitFor({ state: "hidden" });
        }

        it("starts our entry in Cursor's per-user file, lists its tool and runs it", async () => {
            const before = (await mcpTools()).map((t) => t.name);
            const n = s.fx.standinCalls().length;
            // The definition's id is the collection's and the server's name;
            // the option is what the editor's own Start lens passes (newer
            // builds ask no trust question for a start the user asked for).
            const id = `${cursorGlobal(s.server.url)}.quillvane`;
            await enableShadowed(id);
            await execute("workbench.mcp.startServer", id, { autoTrustChanges: true });
            const tool = await waitFor(
                "the discovered server's tool among the editor's tools",
                async () => (await mcpTools()).find((t) => !before.includes(t.name)),
                { timeoutMs: 60_000 },
            );
            assert.match(tool.name, /echo$/);
            const lines = await linesAfter(n, 3);
            assert.deepEqual(startAndList(lines), started);
            // The editor starts the servers of other clients' files in the home folder.
            assert.equal(lines[0].cwd, s.fx.dirs.home);

            assert.deepEqual(
                await s.link.call("invokeTool", { name: tool.name, input: { text: "from Cursor's entry" } }),
                [answerOf("from Cursor's entry")],
            );
            assert.deepEqual(s.fx.standinCalls().slice(n + 3), [{ request: "tools/call" }]);
        });

        it("reports no problem in our file, where it warns about the other format", async () => {
            const file = path(files.vscodeWorkspace);
            const ours = readFileSync(file, "utf8");
            await s.link.call("openFile", { path: file });
            try {
                writeFileSync(file, JSON.stringify({ mcpServers: JSON.parse(ours).servers }, null, 2));
                await waitFor(
                    "the warning on the other format",
                    async () =>
                        (await s.link.call("diagnostics", { path: file })).some(
                            (d) => d.message === "Property mcpServers is not allowed.",
                        ),
                    { timeoutMs: 60_000 },
                );
            } finally {
                writeFileSync(file, ours);
            }
            await waitFor(
                "no diagnostics on our file",
                async () => (await s.link.call("diagnostics", { path: file })).length === 0,
                { timeoutMs: 60_000 },
            );
            await execute("workbench.action.closeAllEditors");
        });
    });
});

// The editor's collection of the servers in Cursor's per-user file, named
// after the editor's address.
const cursorGlobal = (serverUrl) => `cursor.${new URL(serverUrl).host}`;

// Older builds ask once whether to trust a discovered collection and keep the
// answer for all windows; under test automation the editor refuses to ask, so
// the user's "Trust" stands in the state the editor starts from.
const trustCursorGlobal = (serverUrl) => ({
    "mcp.trustedCollections": JSON.stringify({ [cursorGlobal(serverUrl)]: true }),
});
