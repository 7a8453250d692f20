// One editor session for a test file: fixtures (changed by `prepare` when
// given), our package installed through the editor's CLI, a server, the
// browser on its workbench, the agent linked and our extension active. `close` ends them all and yields the exit status
// the editor reported for the agent's run.
import assert from "node:assert/strict";
import { appendFileSync } from "node:fs";
import { join } from "node:path";
import { makeFixtures, vsixPath } from "./fixtures.js";
import { runCli, serverEnv, startServer } from "./code-server.js";
import { listenForAgent } from "./agent-link.js";
import { launchBrowser } from "./browser.js";
import { openWorkbench } from "./workbench.js";
import { waitFor } from "./wait.js";

export const extensionId = "Wrenfold.quillvane-ai";

function within(ms, what, promise) {
    let timer;
    const timeout = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`${what}: not within ${ms} ms`)), ms);
    });
    return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// Installs our package through the editor's CLI, as a user would.
export async function installPackage(fx) {
    const installed = await runCli(fx.dirs, ["--install-extension", vsixPath]);
    assert.equal(installed.status, 0, `install ${vsixPath}: ${installed.output}`);
}

// `files` as for makeFixtures; `applicationState`, given the server's URL,
// yields the editor's application state to start from (see openWorkbench);
// `env` adds to the server's environment; `onPath` as for makeFixtures. Given `fx`, fixtures with our
// package installed, the session starts the editor again over them (the
// user's next start) and leaves them to the caller.
export async function openSession({ prepare, files, onPath, applicationState, env, fx: earlier } = {}) {
    const fx = earlier ?? makeFixtures(files, { onPath });
    /** @type {(() => unknown)[]} */
    const cleanups = earlier ? [] : [fx.cleanup];
    const closeAll = async () => {
        for (const c of cleanups.reverse()) await c();
    };
    try {
        await prepare?.(fx);
        if (!earlier) await installPackage(fx);
        const link = await listenForAgent();
        cleanups.push(() => link.close());
        const serverEnvironment = serverEnv(
            fx.dirs,
            fx.serverEnv({ ...env, QUILLVANE_E2E_AGENT_PORT: String(link.port) }),
        );
        const server = await startServer(fx.dirs, serverEnvironment);
        cleanups.push(async () => {
            await server.stop();
            // Kept with the run's folders when E2E_KEEP is set; a later session over them adds its own.
            appendFileSync(join(fx.dirs.base, "server.log"), server.log());
        });
        const context = await launchBrowser(fx.dirs.profile);
        cleanups.push(() => context.close());
        const { page, exit } = await openWorkbench(
            context,
            server.url,
            fx.dirs.workspace,
            applicationState?.(server.url),
        );
        await within(90_000, "extension host agent connects", link.connected).catch((e) => {
            throw new Error(`${e.message}\n${server.log()}`);
        });

        async function close() {
            try {
                await link.call("disposeTerminals");
                await link.call("finish");
                return await within(30_000, "editor reports the agent run", exit);
            } finally {
                await closeAll();
            }
        }
        return { fx, link, server, page, close };
    } catch (e) {
        await closeAll();
        throw e;
    }
}

export async function waitForActivation(link) {
    return waitFor(
        `${extensionId} active`,
        async () => {
            const ext = await link.call("extension", { id: extensionId });
            return ext?.isActive && ext;
        },
        { timeoutMs: 60_000 },
    );
}
