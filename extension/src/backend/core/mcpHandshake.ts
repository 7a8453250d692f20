// The MCP initialize exchange that proves a backend program answers: JSON-RPC
// 2.0 over standard input and output, one message per line.

export const initializeRequest =
  JSON.stringify({
    jsonrpc: "2.0",
    id: 1,
    method: "initialize",
    params: {
      protocolVersion: "2025-06-18",
      capabilities: {},
      clientInfo: { name: "quillvane-vscode", version: "1.4.0" },
    },
  }) + "\n";

export type InitializeAnswer = { ok: true; name: string; version: string } | { ok: false; reason: string };

// The answer to our request among the complete lines of `stdout`, if one has
// arrived. Lines that are not JSON, notifications and other messages are
// passed over: a server may log to standard output before it answers.
export function readInitializeAnswer(stdout: string): InitializeAnswer | undefined {
  const lines = stdout.split("\n").slice(0, -1);
  for (const line of lines) {
    let message: unknown;
    try {
      message = JSON.parse(line);
    } catch {
      continue;
    }
    if (!isObject(message) || message.id !== 1) continue;
    if (isObject(message.error)) {
      return { ok: false, reason: `refused initialize: ${String(message.error.message)}` };
    }
    const info = isObject(message.result) ? message.result.serverInfo : undefined;
    if (!isObject(info) || typeof info.name !== "string") {
      return { ok: false, reason: "answered initialize without naming its server" };
    }
    return { ok: true, name: info.name, version: typeof info.version === "string" ? info.version : "" };
  }
  return undefined;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
