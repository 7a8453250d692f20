// Activation time of our extension against an empty one that starts on the
// same event, in the same code-server, as the editor itself measures it (its
// Running Extensions view: code loading plus the activate call). Each sample
// is a fresh page load, hence a fresh extension host. The home is a realistic
// one (bench/realistic-home.mjs): all ten AI clients, every file already
// holding our entry, and a Claude Code ~/.claude.json of CLAUDE_JSON_MB
// (default 20) megabytes.
// Usage: node bench/e2e-activation.mjs [SAMPLES] [CLAUDE_JSON_MB]   (after make; default 9 samples)
// With E2E_CODE_SERVER set it measures that build; without, each build of
// e2e/builds.json in turn.
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { makeFixtures, standinBinDir, vsixPath } from "../e2e/lib/fixtures.js";
import { runCli, serverEnv, startServer } from "../e2e/lib/code-server.js";
import { launchBrowser } from "../e2e/lib/browser.js";
import { statusBarEntry } from "../e2e/lib/ui.js";
import { buildEmptyPackage } from "../e2e/lib/variant-package.js";
import { makeRealisticHome } from "./realistic-home.mjs";

const samples = Number(process.argv[2] ?? 9);
const claudeJsonMb = Number(process.argv[3] ?? 20);
const ours = "QuillVane - In-Memory Context Slicer";
const empty = "QuillVane Empty Baseline";

if (!process.env.E2E_CODE_SERVER) {
    const builds = Object.keys(JSON.parse(readFileSync(new URL("../e2e/builds.json", import.meta.url), "utf8")));
    for (const version of builds) {
        console.log(`== code-server ${version}`);
        const run = spawnSync(process.execPath, [fileURLToPath(import.meta.url), ...process.argv.slice(2)], {
            stdio: "inherit",
            env: { ...process.env, E2E_CODE_SERVER: version },
        });
        if (run.status !== 0) process.exitCode = 1;
    }
    process.exit();
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function activationTimes(page) {
    await page.keyboard.press("F1");
    const input = page.locator(".quick-input-widget input.input");
    await input.waitFor();
    await input.fill(">Developer: Show Running Extensions");
    await page
        .locator(".quick-input-widget .monaco-list-row", { hasText: "Show Running Extensions" })
        .first()
        .waitFor();
    await input.press("Enter");
    const time = async (name) => {
        const cell = page
            .locator(".runtime-extensions-editor .monaco-list-row", { hasText: name })
            .locator(".activation-time");
        await cell.waitFor({ timeout: 60_000 });
        const m = /Activation: (\d+)ms/.exec(await cell.innerText());
        if (!m) throw new Error(`activation time of ${name}: not shown (${await cell.innerText()})`);
        return Number(m[1]);
    };
    return { ours: await time(ours), empty: await time(empty) };
}

const fx = makeFixtures();
// The program the extension finds: the stand-in, first on PATH.
makeRealisticHome(fx.dirs.home, {
    program: join(standinBinDir, "quillvane"),
    claudeJsonBytes: claudeJsonMb * 1_000_000,
    workspace: fx.dirs.workspace,
    globalStorage: join(fx.dirs.userData, "User", "globalStorage"),
});
let server;
let context;
try {
    const emptyVsix = await buildEmptyPackage(join(fx.dirs.base, "empty"));
    for (const vsix of [vsixPath, emptyVsix]) {
        const r = await runCli(fx.dirs, ["--install-extension", vsix]);
        if (r.status !== 0) throw new Error(`install ${vsix}: ${r.output}`);
    }
    server = await startServer(fx.dirs, serverEnv(fx.dirs, fx.serverEnv({})));
    // Tall enough that the view lists every running extension without scrolling.
    context = await launchBrowser(fx.dirs.profile, { width: 1400, height: 2400 });
    const page = context.pages()[0];
    const url = `${server.url}/?folder=${encodeURIComponent(fx.dirs.workspace)}`;
    const rows = [];
    for (let i = 0; i < samples; i++) {
        await page.goto(url);
        await statusBarEntry(page, "QuillVane").waitFor({ timeout: 60_000 });
        rows.push(await activationTimes(page));
    }
    const o = median(rows.map((r) => r.ours));
    const e = median(rows.map((r) => r.empty));
    console.log(`activation samples (ours/empty ms): ${rows.map((r) => `${r.ours}/${r.empty}`).join(" ")}`);
    console.log(
        `activation over all ten clients, a ${claudeJsonMb} MB ~/.claude.json, median of ${samples}: ours ${o} ms, empty extension ${e} ms`,
    );
    console.log(`ratio of medians: ${(o / Math.max(e, 1)).toFixed(2)} (goal at most 1.2)`);
} finally {
    await context?.close();
    await server?.stop();
    fx.cleanup();
}
