// The editor build's start, where it fails before any editor runs.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import { makeFixtures } from "../lib/fixtures.js";

// The test runner fails a test on an unhandled rejection too.
test("a missing editor build fails the start with its reason and nothing unhandled", async (t) => {
    const fx = makeFixtures();
    t.after(fx.cleanup);
    // The start command is taken from the build table when the module loads:
    // point it at a program that is not there first (this file runs in a
    // process of its own).
    const { codeServerCommand } = await import("../lib/build.js");
    codeServerCommand[0] = join(fx.dirs.base, "no-such-build", "node");
    const { serverEnv, startServer } = await import("../lib/code-server.js");

    await assert.rejects(startServer(fx.dirs, serverEnv(fx.dirs)), /^Error: start code-server .*no-such-build.*ENOENT/);
    // Unhandled rejections are reported once the pending callbacks have run.
    await new Promise((resolve) => setImmediate(resolve));
});
