// The setup program under Wine against the real editor: its launcher on PATH
// is a code.cmd that hands the call to code-server's CLI on the Linux side.
// The setup program's own test tools (run_setup.exe, the recording user32.dll,
// the prefix and run scripts) come from installer/test.
import { execFileSync, spawn } from "node:child_process";
import { chmodSync, mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { repoRoot } from "./fixtures.js";
import { codeServerCommand } from "./build.js";

const wineDir = join(repoRoot, "installer/test/wine");
export const buildDir = join(repoRoot, "build/e2e/wine");
export const prefixDir = join(buildDir, "prefix");
const toolsBuild = join(buildDir, "installer");

// The Windows spelling of a host path (Wine maps Z: to the host's root).
export const winPath = (p) => `Z:${resolve(p).replaceAll("/", "\\")}`;

// Builds the recorder and run_setup tools, and a second setup program that
// carries `embeddedVsix` (the real one is dist/'s); returns its path.
export function buildSetupTools(embeddedVsix) {
    execFileSync(
        "cmake",
        [
            "-S",
            join(repoRoot, "installer"),
            "-B",
            toolsBuild,
            `-DCMAKE_TOOLCHAIN_FILE=${join(repoRoot, "installer/cmake/mingw-w64-x86_64.cmake")}`,
            "-DCMAKE_BUILD_TYPE=Release",
            `-DEMBEDDED_VSIX=${embeddedVsix}`,
            "-DBUILD_TESTING=ON",
        ],
        { stdio: ["ignore", "ignore", "inherit"] },
    );
    execFileSync(
        "cmake",
        ["--build", toolsBuild, "-j2", "--target", "QuillVaneSetup", "run_setup", "user32_recorder"],
        { stdio: ["ignore", "ignore", "inherit"] },
    );
    return join(toolsBuild, "QuillVaneSetup.exe");
}

// Writes code.cmd (or each launcher of `names`) and its Linux-side bridge
// into `dir`, for an editor whose state lives in `dirs`. Wine starts a Unix program named by a Z:\ path from
// a batch file without waiting for it, without passing its exit status back,
// and without handing it the batch file's standard handles. So the bridge
// writes the editor's output and then its status to files, and code.cmd waits
// for the status file (ping is the one pause Wine's cmd has), prints the
// output into its own standard output and returns the status with `exit /b`.
export function writeLauncherBridge(dir, dirs, names = ["code.cmd"]) {
    mkdirSync(dir, { recursive: true });
    const status = join(dir, "status");
    const output = join(dir, "output");
    const bridge = join(dir, "code-bridge.sh");
    const q = (s) => `'${s.replaceAll("'", "'\\''")}'`;
    writeFileSync(
        bridge,
        `#!/bin/sh
# code.cmd's Linux side: code-server's CLI, the package path made a host path.
export PATH=${q(process.env.PATH)} WINEPREFIX=${q(prefixDir)} WINEDEBUG=-all
export XDG_CONFIG_HOME=${q(dirs.config)} TMPDIR=${q(dirs.tmp)} EXTENSIONS_GALLERY='{}'
exec >${q(output)} 2>&1
n=$# prev=
while [ $n -gt 0 ]; do
    arg=$1; shift; n=$((n - 1))
    if [ "$prev" = --install-extension ]; then set -- "$@" "$(winepath -u "$arg")"; else set -- "$@" "$arg"; fi
    prev=$arg
done
${codeServerCommand.map(q).join(" ")} --user-data-dir ${q(dirs.userData)} --extensions-dir ${q(dirs.extensions)} "$@"
echo $? > ${q(status)}.tmp
mv ${q(status)}.tmp ${q(status)}
`,
    );
    chmodSync(bridge, 0o755);
    const script = [
        "@echo off",
        `del ${winPath(status)} 2>nul`,
        `${winPath(bridge)} %*`,
        ":wait",
        `if exist ${winPath(status)} goto done`,
        "ping -n 2 127.0.0.1 >nul",
        "goto wait",
        ":done",
        `type ${winPath(output)}`,
        `set /p status=<${winPath(status)}`,
        "exit /b %status%",
        "",
    ].join("\r\n");
    for (const name of names) writeFileSync(join(dir, name), script);
    return { dir };
}

// Runs a setup program through installer/test's run script with the
// recording user32.dll; resolves with its exit status and boxes. The run has
// its own process group, which a run that hangs loses whole.
export function runSetup(setupExe, folder, env, { timeoutMs = 120_000 } = {}) {
    const args = [
        join(wineDir, "run-setup.sh"),
        prefixDir,
        join(toolsBuild, "test"),
        setupExe,
        folder,
        ...Object.entries(env).map(([k, v]) => `${k}=${v}`),
    ];
    return new Promise((resolvePromise, reject) => {
        const child = spawn("bash", args, { detached: true, stdio: ["ignore", "pipe", "pipe"] });
        let out = "";
        child.stdout.on("data", (d) => {
            out += d;
        });
        child.stderr.on("data", (d) => {
            out += d;
        });
        const timer = setTimeout(() => {
            try {
                if (child.pid !== undefined) process.kill(-child.pid, "SIGKILL");
            } catch {
                /* already gone */
            }
        }, timeoutMs);
        child.on("error", (e) => {
            clearTimeout(timer);
            reject(new Error(`run-setup.sh ${setupExe}: ${e.message}`));
        });
        child.on("close", (code, signal) => {
            clearTimeout(timer);
            if (code === 0) resolvePromise(parseRun(out));
            else
                reject(
                    new Error(
                        `run-setup.sh ${setupExe}: ${signal ? `killed after ${timeoutMs} ms` : `exit ${code}`}\n${out}`,
                    ),
                );
        });
    });
}

const unescape = (v) => v.replace(/\\(\\|n|r)/g, (_, c) => ({ "\\": "\\", n: "\n", r: "\r" })[c]);

// "exit N", then per box: "box", "type N", "package present|absent",
// "caption VALUE", "text VALUE" (escaped: \\, \n, \r).
export function parseRun(out) {
    const lines = out.split("\n");
    const exit = lines.find((l) => l.startsWith("exit "));
    const boxes = [];
    for (let i = 0; i < lines.length; i++) {
        if (lines[i] !== "box") continue;
        const value = (line, name) => (line === name ? null : unescape(line.slice(name.length + 1)));
        boxes.push({
            type: Number(lines[i + 1].slice("type ".length)),
            packagePresent: lines[i + 2] === "package present",
            caption: value(lines[i + 3], "caption"),
            text: value(lines[i + 4], "text"),
        });
    }
    return { exitCode: exit ? Number(exit.slice("exit ".length)) : null, boxes, raw: out };
}
