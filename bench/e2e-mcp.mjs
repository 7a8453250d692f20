// Our MCP server started by its clients, with the stand-in backend:
// - the editor: from running the start command of the code lens on the
//   workspace's .vscode/mcp.json to the server's tool in vscode.lm.tools, in
//   a fresh editor per sample (the editor keeps a started server's tools);
// - the SDK's stdio client: from spawning the entry of Cursor's per-user file
//   to the tool's answer (initialize, tools/list, tools/call), per sample.
// Usage: node bench/e2e-mcp.mjs [EDITOR_SAMPLES] [SDK_SAMPLES]   (after make; default 3 and 9)
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { openSession, waitForActivation } from "../e2e/lib/session.js";
import { clientFiles, standinBinDir } from "../e2e/lib/fixtures.js";
import { editorHasMcp } from "../e2e/lib/build.js";
import { runClient } from "../e2e/lib/mcp-client.js";
import { waitFor } from "../e2e/lib/wait.js";

const editorSamples = Number(process.argv[2] ?? 3);
const sdkSamples = Number(process.argv[3] ?? 9);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (xs) => xs.map((x) => x.toFixed(0)).join(" ");

async function editorSample(s) {
    const file = join(s.fx.dirs.workspace, clientFiles.vscodeWorkspace.path);
    const lens = await waitFor(
        "the Start lens",
        async () =>
            (await s.link.call("codeLenses", { path: file })).find(
                (l) => l.command?.id === "workbench.mcp.startServer",
            ),
        { timeoutMs: 60_000 },
    );
    const { id, arguments: args } = lens.command;
    const t0 = performance.now();
    await s.link.call("execute", { command: id, args });
    await waitFor("the tool listed", async () => (await s.link.call("lmTools")).some((t) => t.tags.includes("mcp")), {
        timeoutMs: 60_000,
        intervalMs: 10,
    });
    return performance.now() - t0;
}

const listedMs = [];
const sdkMs = [];
for (let i = 0; i < Math.max(editorHasMcp ? editorSamples : 0, 1); i++) {
    const s = await openSession();
    try {
        await waitForActivation(s.link);
        if (editorHasMcp) listedMs.push(await editorSample(s));
        if (i === 0) {
            const entry = JSON.parse(readFileSync(join(s.fx.dirs.home, clientFiles.cursorHome.path), "utf8")).mcpServers
                .quillvane;
            const env = {
                HOME: s.fx.dirs.home,
                PATH: `${standinBinDir}:${process.env.PATH}`,
                USER: "root",
                LOGNAME: "root",
                SHELL: "/bin/bash",
            };
            for (let j = 0; j < sdkSamples; j++) {
                sdkMs.push((await runClient(entry, { env, cwd: s.fx.dirs.home, text: "bench" })).spawnToAnswerMs);
            }
        }
    } finally {
        await s.close();
    }
}
if (editorHasMcp) {
    console.log(
        `editor, start command to tool listed: median ${median(listedMs).toFixed(0)} ms over ${listedMs.length} fresh editors (${fmt(listedMs)})`,
    );
} else {
    console.log("editor, start command to tool listed: this build has no MCP support");
}
console.log(
    `SDK stdio client, spawn to the tool's answer: median ${median(sdkMs).toFixed(0)} ms over ${sdkMs.length} (${fmt(sdkMs)})`,
);
