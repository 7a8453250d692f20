// Uninstalling the extension takes back exactly the MCP entries its start-up
// pass wrote: the editor runs our uninstall script when the server starts
// again after the uninstall, with no editor around it.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { installPackage, openSession, waitForActivation } from "../lib/session.js";
import { clientFiles, makeFixtures, standinBinDir } from "../lib/fixtures.js";
import { byFile, lockPath, recordPath, recorded, registration } from "../lib/mcp-record.js";
import { uninstallThroughRestarts } from "../lib/uninstall.js";
import { waitFor } from "../lib/wait.js";

// The user's own files name the program found on PATH by its full path; the
// workspace's file, which travels with the repository, by its bare name.
const clientEntry = { command: join(standinBinDir, "quillvane"), args: ["mcp"] };
const editorEntry = { type: "stdio", command: "quillvane", args: ["mcp"] };
const written = (doc) => JSON.stringify(doc, null, 2);

// Claude Desktop's file gets our member beside the user's; Cursor's per-user
// file and the workspace's .vscode/mcp.json are created; the workspace's
// Cursor file holds the user's own entry, the same as ours, written before
// we ever looked.
const files = {
    ...clientFiles,
    cursorWorkspace: {
        in: "workspace",
        path: ".cursor/mcp.json",
        text: '{\n    "mcpServers": {\n        "quillvane": { "command": "quillvane", "args": ["mcp"] }\n    }\n}\n',
    },
};
const claudeDoc = JSON.parse(files.claude.text);

describe("uninstalling takes back what the start-up pass wrote", () => {
    let fx;
    let env;
    let record;
    const path = (f) => join(fx.dirs[f.in], f.path);
    const read = (f) => readFileSync(path(f), "utf8");

    before(async () => {
        fx = makeFixtures(files);
        // The record follows XDG_STATE_HOME, in the editor and in the uninstall script alike.
        const stateHome = join(fx.dirs.base, "state");
        env = { XDG_STATE_HOME: stateHome };
        record = recordPath(fx.dirs, stateHome);
        await installPackage(fx);
    });

    after(() => fx?.cleanup());

    it("the start-up pass writes our entries and records each one", async () => {
        const s = await openSession({ fx, env });
        try {
            await waitForActivation(s.link);
            // The pass runs once activation is over; an editor closed in the middle of it leaves
            // the rest to the next start, which this test does not make.
            await waitFor(
                "the start-up pass's end",
                () => recorded(record).length === 3 && !existsSync(lockPath(record)),
            );
        } finally {
            assert.equal(await s.close(), 0, "the editor reports the agent run as passed");
        }
        assert.equal(
            read(files.claude),
            written({ ...claudeDoc, mcpServers: { ...claudeDoc.mcpServers, quillvane: clientEntry } }),
        );
        assert.equal(read(files.cursorHome), written({ mcpServers: { quillvane: clientEntry } }));
        assert.equal(read(files.vscodeWorkspace), written({ servers: { quillvane: editorEntry } }));
        assert.equal(read(files.cursorWorkspace), files.cursorWorkspace.text);

        const entry = { name: "quillvane", serversKey: "mcpServers", value: clientEntry };
        assert.deepEqual(
            recorded(record).map(registration).sort(byFile),
            [
                { ...entry, file: path(files.claude), createdFile: false, createdServers: false },
                { ...entry, file: path(files.cursorHome), createdFile: true, createdServers: true },
                {
                    ...entry,
                    file: path(files.vscodeWorkspace),
                    serversKey: "servers",
                    value: editorEntry,
                    createdFile: true,
                    createdServers: true,
                },
            ].sort(byFile),
        );
    });

    it("after the uninstall and a restart, created files are gone and added members removed, the rest intact", async () => {
        const logs = await uninstallThroughRestarts(fx, env);
        const script = logs
            .split("\n")
            .filter((line) => /post.uninstall/.test(line))
            .join("\n");
        assert.match(logs, /Finished running post uninstall script wrenfold\.quillvane-ai/, logs);
        assert.doesNotMatch(logs, /Failed to run post uninstall script/, logs);

        // Every other member keeps its value and place, in the pass's format.
        assert.equal(read(files.claude), written(claudeDoc), `what the uninstall script said:\n${script}`);
        for (const created of [files.cursorHome, files.vscodeWorkspace]) {
            assert.equal(existsSync(path(created)), false, `${path(created)} removed; the script said:\n${script}`);
        }
        // The folders were the clients' before we came.
        assert.ok(existsSync(join(fx.dirs.home, ".cursor")));
        assert.ok(existsSync(join(fx.dirs.workspace, ".vscode")));
        assert.equal(read(files.cursorWorkspace), files.cursorWorkspace.text, "the user's own entry, byte for byte");
        assert.deepEqual(recorded(record), []);
    });
});
