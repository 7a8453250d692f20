// Reading a client's file: all of it, even when it holds more than the size
// the system gave for it a moment before (a client writing it as we read).
import * as assert from "assert";
import * as fs from "fs";
import { test } from "node:test";
import { openConfigFile } from "../src/mcp/clientConfigFile";

// Linux gives its /proc files a size of 0 and fills them as they are read:
// the same as a file that grew after it was measured.
test("a file longer than its measured size is read whole", { skip: process.platform !== "linux" }, () => {
  const status = "/proc/self/status";
  assert.strictEqual(fs.statSync(status).size, 0);
  const { text } = openConfigFile(status);
  assert.match(text ?? "", /^Name:.*\n[\s\S]*\nPid:\t\d+\n[\s\S]*\n$/);
  assert.ok((text ?? "").length > 500, `${text?.length ?? 0} characters`);
});
