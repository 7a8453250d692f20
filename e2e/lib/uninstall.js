// Uninstalling our package as a code-server user does: through the editor's
// CLI, then starting the server again. The editor removes an uninstalled
// extension, running its `vscode:uninstall` script first, when a started
// server takes its first request; older builds mark it at the first such
// start and mostly remove it at the next.
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { runCli, serverEnv, startServer } from "./code-server.js";
import { uninstallStarts, version } from "./build.js";
import { extensionId } from "./session.js";
import { waitFor } from "./wait.js";

// The editor logs the marking with "as uninstalled" or "as removed" by build.
const marked = new RegExp(`Marked extension as \\w+ ${extensionId.toLowerCase()}-`);

// `env` adds to the server's environment, as openSession's does. Resolves
// with the logs of the servers started, once the extension's folder is gone.
export async function uninstallThroughRestarts(fx, env) {
    const starts = uninstallStarts;
    assert.ok(starts, `editor build ${version}: no uninstallStarts in e2e/builds.json`);
    const environment = serverEnv(fx.dirs, fx.serverEnv(env));
    const uninstalled = await runCli(fx.dirs, ["--uninstall-extension", extensionId], environment);
    assert.equal(uninstalled.status, 0, `uninstall ${extensionId}: ${uninstalled.output}`);

    let logs = "";
    for (let start = 1; start <= starts; start++) {
        const server = await startServer(fx.dirs, environment);
        try {
            const response = await fetch(`${server.url}/`);
            await response.arrayBuffer();
            assert.equal(response.status, 200, `first request to ${server.url}/`);
            if (start < starts) {
                await waitFor("the editor marks the extension uninstalled", () => marked.test(server.log()), {
                    timeoutMs: 30_000,
                });
                await settled(server);
            } else {
                await waitFor("the editor removes the extension's folder", () => !installedFolder(fx), {
                    timeoutMs: 30_000,
                });
            }
        } catch (e) {
            throw new Error(`${e.message}\nserver log of start ${start}:\n${server.log()}`, { cause: e });
        } finally {
            await server.stop();
            logs += server.log();
        }
    }
    return logs;
}

// The start that marks the extension may also clean up after it, running our
// script, depending on which of the two comes first; stopping the server then
// would kill the script half-way. Settled: the log still for a second, and
// every script started has ended.
async function settled(server) {
    let seen;
    let since;
    const count = (log, pattern) => log.match(pattern)?.length ?? 0;
    await waitFor(
        "the editor's clean-up to settle",
        () => {
            const log = server.log();
            if (log !== seen) [seen, since] = [log, Date.now()];
            const started = count(log, /Running post uninstall script/g);
            const ended = count(log, /Finished running post uninstall script|Failed to run post uninstall script/g);
            return started === ended && Date.now() - since >= 1_000;
        },
        { timeoutMs: 30_000 },
    );
}

// The folder the editor unpacked our package into, if any.
function installedFolder(fx) {
    const prefix = `${extensionId.toLowerCase()}-`;
    return readdirSync(fx.dirs.extensions).find((name) => name.startsWith(prefix));
}
