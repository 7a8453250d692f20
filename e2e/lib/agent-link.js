// The test process's end of the link to the agent inside the extension host:
// a loopback listener that takes one connection and sends requests as JSON lines.
import net from "node:net";
import { once } from "node:events";

// A blocked extension host never answers; the run must fail, not hang.
const callTimeoutMs = 120_000;

export async function listenForAgent() {
    const server = net.createServer();
    server.listen(0, "127.0.0.1");
    await once(server, "listening");

    let socket = null;
    let nextId = 1;
    const pending = new Map();
    const connected = new Promise((resolve) => {
        server.once("connection", (s) => {
            socket = s;
            server.close();
            let buffer = "";
            s.setEncoding("utf8");
            s.on("data", (chunk) => {
                buffer += chunk;
                let nl;
                while ((nl = buffer.indexOf("\n")) >= 0) {
                    const msg = JSON.parse(buffer.slice(0, nl));
                    buffer = buffer.slice(nl + 1);
                    const p = pending.get(msg.id);
                    if (!p) continue; // answered after its time limit
                    pending.delete(msg.id);
                    if (msg.ok) p.resolve(msg.value);
                    else p.reject(new Error(`${p.op} in extension host: ${msg.error}`));
                }
            });
            // A reset connection is reported by the close that follows.
            s.on("error", () => {});
            s.on("close", () => {
                for (const p of pending.values()) p.reject(new Error(`${p.op}: agent link closed`));
                pending.clear();
            });
            resolve();
        });
    });

    // Sends one request and resolves with the agent's answer.
    function call(op, args = {}) {
        if (!socket) return Promise.reject(new Error(`${op}: agent not connected`));
        const id = nextId++;
        let timer;
        return new Promise((resolve, reject) => {
            pending.set(id, { op, resolve, reject });
            timer = setTimeout(() => {
                pending.delete(id);
                reject(new Error(`${op}: no answer from the extension host within ${callTimeoutMs} ms`));
            }, callTimeoutMs);
            socket.write(JSON.stringify({ id, op, args }) + "\n");
        }).finally(() => clearTimeout(timer));
    }

    return {
        port: server.address().port,
        connected,
        call,
        close: () => {
            server.close();
            socket?.destroy();
        },
    };
}
