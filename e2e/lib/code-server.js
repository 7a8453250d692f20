// The editor build under test: one code-server per run on the loopback
// interface, and its command-line interface for installing and listing.
import { spawn, execFile } from "node:child_process";
import { once } from "node:events";
import { codeServerCommand, serverOptions } from "./build.js";

const [program, ...leading] = codeServerCommand;

const startTimeoutMs = 60_000;
const stopTimeoutMs = 10_000;

// Options every run shares: nothing from earlier runs, no outside traffic.
function commonArgs(dirs) {
    return ["--user-data-dir", dirs.userData, "--extensions-dir", dirs.extensions];
}

// An empty gallery turns the editor's marketplace queries off.
export function serverEnv(dirs, extra = {}) {
    return { ...process.env, XDG_CONFIG_HOME: dirs.config, TMPDIR: dirs.tmp, EXTENSIONS_GALLERY: "{}", ...extra };
}

// Runs the editor's CLI and resolves with {status, output}; never rejects on
// a non-zero exit, so callers can assert on a refusal.
export function runCli(dirs, args, env = serverEnv(dirs)) {
    return new Promise((resolve) => {
        execFile(program, [...leading, ...commonArgs(dirs), ...args], { env }, (error, stdout, stderr) =>
            resolve({
                status: error ? (error.code ?? 1) : 0,
                output: stdout + stderr,
            }),
        );
    });
}

// Starts the server in its own process group and resolves once it listens.
// `stop` ends the whole group, the extension host and its helpers included.
export async function startServer(dirs, env, extraArgs = []) {
    const args = [
        ...leading,
        "--bind-addr",
        "127.0.0.1:0",
        "--auth",
        "none",
        ...commonArgs(dirs),
        "--disable-workspace-trust",
        "--disable-telemetry",
        "--disable-update-check",
        "--ignore-last-opened",
        ...serverOptions,
        ...extraArgs,
    ];
    const child = spawn(program, args, { env, detached: true, stdio: ["ignore", "pipe", "pipe"] });
    let log = "";
    const exited = once(child, "exit");
    const url = await new Promise((resolve, reject) => {
        const timer = setTimeout(
            () => reject(new Error(`start code-server: no listening line within ${startTimeoutMs} ms\n${log}`)),
            startTimeoutMs,
        );
        const onData = (chunk) => {
            log += chunk;
            const m = /HTTP server listening on (http:\/\/127\.0\.0\.1:\d+)\//.exec(log);
            if (m) {
                clearTimeout(timer);
                resolve(m[1]);
            }
        };
        child.stdout.on("data", onData);
        child.stderr.on("data", onData);
        // `exited` rejects when the program cannot be started at all.
        exited.then(
            ([code, signal]) => {
                clearTimeout(timer);
                reject(new Error(`start code-server: exited early (${code ?? signal})\n${log}`));
            },
            (e) => {
                clearTimeout(timer);
                reject(new Error(`start code-server ${codeServerCommand.join(" ")}: ${e.message}`));
            },
        );
    });

    async function stop() {
        if (child.exitCode !== null || child.signalCode !== null) return;
        signalGroup(child.pid, "SIGTERM");
        const timer = setTimeout(() => signalGroup(child.pid, "SIGKILL"), stopTimeoutMs);
        await exited;
        clearTimeout(timer);
        // Helpers that outlive the leader (file watcher, pty host) go too.
        signalGroup(child.pid, "SIGKILL");
    }
    return { url, pid: child.pid, log: () => log, stop };
}

function signalGroup(pgid, signal) {
    try {
        process.kill(-pgid, signal);
    } catch (e) {
        if (e.code !== "ESRCH") throw e;
    }
}
