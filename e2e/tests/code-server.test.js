// The editor build's start, where it fails before any editor runs.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import { makeFixtures } from "../lib/fixtures.js";

// The test runner fails a test on an unhandled rejection too.
test("a missing editor build fails the start with its reason and nothing unhandled", async (t) => {
    const fx = makeFixtures();
    t.after(fx.cleanup);
    // The module reads the build's folder when it loads.
    process.env.CODE_SERVER_DIR = join(fx.dirs.base, "no-such-build");
    const { serverEnv, startServer } = await import("../lib/code-server.js");

    await assert.rejects(startServer(fx.dirs, serverEnv(fx.dirs)), /^Error: start code-server .*no-such-build.*ENOENT/);
    // Unhandled rejections are reported once the pending callbacks have run.
    await new Promise((resolve) => setImmediate(resolve));
});
