// An MCP client as Claude Desktop and Cursor are: the SDK's stdio client,
// started in a process of its own whose environment is the user's, so the
// server gets what the SDK passes on (its default variables, plus the
// entry's `env` when it has one). The client starts the entry's command,
// initializes, lists the tools and calls "echo".
import { spawn } from "node:child_process";
import { once } from "node:events";
import { fileURLToPath } from "node:url";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const self = fileURLToPath(import.meta.url);

// Resolves with {serverInfo, tools, answer, spawnToAnswerMs}; rejects with the
// client's error output when it fails.
export async function runClient(entry, { env, cwd, text }) {
    const child = spawn(process.execPath, [self, JSON.stringify({ entry, text })], {
        env,
        cwd,
        stdio: ["ignore", "pipe", "pipe"],
    });
    let out = "";
    let err = "";
    child.stdout.on("data", (d) => {
        out += d;
    });
    child.stderr.on("data", (d) => {
        err += d;
    });
    const [code] = await once(child, "close");
    if (code !== 0) throw new Error(`MCP client for ${JSON.stringify(entry)}: exit ${code}\n${err}`);
    return JSON.parse(out);
}

async function clientMain({ entry, text }) {
    const started = performance.now();
    const transport = new StdioClientTransport({
        command: entry.command,
        args: entry.args,
        env: entry.env,
        stderr: "inherit",
    });
    const client = new Client({ name: "quillvane-e2e-client", version: "0.0.0" });
    await client.connect(transport);
    const { tools } = await client.listTools();
    const result = await client.callTool({ name: "echo", arguments: { text } });
    const spawnToAnswerMs = performance.now() - started;
    await client.close();
    process.stdout.write(
        JSON.stringify({
            serverInfo: client.getServerVersion(),
            tools: tools.map((t) => ({ name: t.name, annotations: t.annotations })),
            answer: result.content.map((c) => c.text),
            spawnToAnswerMs,
        }),
    );
}

if (process.argv[1] === self) await clientMain(JSON.parse(process.argv[2]));
