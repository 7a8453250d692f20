// Time from `--install-extension` of our package to the editor listing it,
// with code-server's CLI and fresh editor folders for every sample.
// Usage: node bench/e2e-install.mjs [SAMPLES]   (after make; default 5)
import { makeFixtures, vsixPath } from "../e2e/lib/fixtures.js";
import { runCli } from "../e2e/lib/code-server.js";

const samples = Number(process.argv[2] ?? 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const installMs = [];
const listedMs = [];
for (let i = 0; i < samples; i++) {
    const fx = makeFixtures();
    try {
        // The CLI writes its config file on first use; keep that out of the figure.
        await runCli(fx.dirs, ["--version"]);
        const t0 = performance.now();
        const installed = await runCli(fx.dirs, ["--install-extension", vsixPath]);
        const t1 = performance.now();
        const listed = await runCli(fx.dirs, ["--list-extensions", "--show-versions"]);
        const t2 = performance.now();
        if (installed.status !== 0) throw new Error(`install: ${installed.output}`);
        if (!/^wrenfold\.quillvane-ai@1\.4\.0$/im.test(listed.output)) throw new Error(`not listed: ${listed.output}`);
        installMs.push(t1 - t0);
        listedMs.push(t2 - t0);
    } finally {
        fx.cleanup();
    }
}
const fmt = (xs) => xs.map((x) => x.toFixed(0)).join(" ");
console.log(`install samples (ms): ${fmt(installMs)}; to listed: ${fmt(listedMs)}`);
console.log(`--install-extension, median of ${samples}: ${median(installMs).toFixed(0)} ms`);
console.log(`--install-extension to listed, median of ${samples}: ${median(listedMs).toFixed(0)} ms`);
