// The editor waits for activation, so the bundle leaves the code it shares
// with the uninstall script (the registration pass's reading and writing of
// client files, the record, the parsers) unloaded until the start-up pass,
// which runs after activation, needs it. A test file of its own: the module
// must not have been loaded by an earlier test in the process.
import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import { extensionRoot, fake, freshEditor, tempDir, useStandIn, waitFor } from "./support/editor";

test("the bundle loads the shared module after activation, when the start-up pass needs it", async () => {
  const shared = require.resolve(path.join(extensionRoot, "out", "mcpShared.js"));
  const loaded = () => require.cache[shared] !== undefined;
  const home = freshEditor();
  fs.mkdirSync(path.join(home, ".cursor"));
  const cursorFile = path.join(home, ".cursor", "mcp.json");
  useStandIn("mcp-handshake");
  const extension = require(path.join(extensionRoot, "out", "extension.js")) as {
    activate(context: unknown): void;
  };
  extension.activate({
    subscriptions: [],
    extensionUri: fake.Uri.file(extensionRoot),
    globalStorageUri: fake.Uri.file(path.join(tempDir("storage"), "wrenfold.quillvane-ai")),
    globalState: new fake.Memento(),
  });
  assert.ok(!loaded(), "not loaded by activate");
  await waitFor("the start-up pass's entry in Cursor's file", () => fs.existsSync(cursorFile));
  assert.ok(loaded());
  const written = JSON.parse(fs.readFileSync(cursorFile, "utf8")) as { mcpServers: { quillvane?: unknown } };
  assert.ok(written.mcpServers.quillvane, "our entry written");
});
