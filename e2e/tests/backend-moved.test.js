// The backend moved between two starts (installed again elsewhere, PATH
// changed to match): at the next start our entries follow it, and an entry
// the user changed or removed stays as the user left it.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, renameSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { installPackage, openSession, waitForActivation } from "../lib/session.js";
import { latestOutputChannelText, makeFixtures } from "../lib/fixtures.js";
import { writeBackendProgram } from "../lib/backend-tools.js";
import { clientTexts, firstRunFiles, jsonEntry } from "../lib/first-run.js";
import { recordPath, recorded } from "../lib/mcp-record.js";
import { waitFor } from "../lib/wait.js";

describe("our entries follow the backend to its new place", () => {
    let fx;
    const file = (name) => join(fx.dirs[firstRunFiles[name].in], firstRunFiles[name].path);
    const texts = () => clientTexts(fx);
    const commands = () => Object.fromEntries(recorded(recordPath(fx.dirs)).map((r) => [r.file, r.value.command]));

    // One start of the editor over the same folders, until its start-up pass has run.
    async function start(passDone, env) {
        const s = await openSession({ fx, env });
        try {
            await waitForActivation(s.link);
            await waitFor("the start-up pass", () => passDone(latestOutputChannelText(fx.dirs)), {
                timeoutMs: 30_000,
            });
        } finally {
            assert.equal(await s.close(), 0, "the editor reports the agent run as passed");
        }
    }

    before(() => {
        fx = makeFixtures(firstRunFiles, { onPath: ["old"] });
        writeBackendProgram(join(fx.dirs.base, "old"));
    });

    after(() => fx?.cleanup());

    it("first start: entries with the program's path", async () => {
        await installPackage(fx);
        const old = join(fx.dirs.base, "old/quillvane");
        await start(() => Object.values(texts()).every((t) => t?.includes("quillvane")));
        for (const name of ["claude", "cursorHome", "gemini"]) assert.equal(jsonEntry(texts()[name]).command, old);
        assert.match(texts().codex, new RegExp(`^command = ${JSON.stringify(old)}$`, "m"));
    });

    it("next start after the move: ours updated and logged, the user's changes kept", async () => {
        const old = join(fx.dirs.base, "old/quillvane");
        const moved = join(fx.dirs.base, "new/quillvane");
        renameSync(join(fx.dirs.base, "old"), join(fx.dirs.base, "new"));
        // PATH as the user's profile now sets it, and as the editor's own environment has it.
        writeFileSync(join(fx.dirs.home, ".bash_profile"), `export PATH='${join(fx.dirs.base, "new")}':"$PATH"\n`);
        const env = { PATH: `${join(fx.dirs.base, "new")}:${process.env.PATH}` };

        // The user points Gemini's entry at a program of their own, and takes
        // ours out of Claude Desktop's file.
        const gemini = JSON.parse(readFileSync(file("gemini"), "utf8"));
        gemini.mcpServers.quillvane.command = "/opt/tools/quillvane";
        writeFileSync(file("gemini"), JSON.stringify(gemini, null, 2) + "\n");
        const claude = JSON.parse(readFileSync(file("claude"), "utf8"));
        delete claude.mcpServers.quillvane;
        writeFileSync(file("claude"), JSON.stringify(claude, null, 2) + "\n");
        const kept = { gemini: readFileSync(file("gemini"), "utf8"), claude: readFileSync(file("claude"), "utf8") };
        const workspace = texts().vscodeWorkspace;

        const updated = (out, name) => out.includes(`[QuillVane] Updated MCP server in: ${file(name)}\n`);
        await start((out) => updated(out, "cursorHome") && updated(out, "codex"), env);
        const out = latestOutputChannelText(fx.dirs);
        for (const name of ["gemini", "claude", "vscodeWorkspace"])
            assert.ok(!out.includes(`Updated MCP server in: ${file(name)}`), `${name} not updated: ${out}`);

        const now = texts();
        assert.deepEqual(jsonEntry(now.cursorHome), { command: moved, args: ["mcp"] });
        const codex = now.codex;
        assert.match(codex, new RegExp(`^command = ${JSON.stringify(moved)}$`, "m"));
        assert.ok(!codex.includes(old), codex);
        assert.deepEqual({ gemini: now.gemini, claude: now.claude }, kept);
        assert.equal(now.vscodeWorkspace, workspace, "the workspace's entry names the program, not its place");
        assert.equal(commands()[file("cursorHome")], moved);
        assert.equal(commands()[file("codex")], moved);
    });
});
