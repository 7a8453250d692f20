// The editor times loading the bundle as part of the activation it waits for.
// A namespace of the editor's API copied into the bundle costs a getter per
// member, hundreds of them: loading must only take the object, not walk it.
// A test file of its own, so that the bundle is loaded fresh here.
import * as assert from "assert";
import * as path from "path";
import { test } from "node:test";
import * as fake from "./support/fakeVscode";

const extensionRoot = path.resolve(__dirname, "../..");

test("loading the bundle walks none of the editor's API", () => {
  const walked: string[] = [];
  // Members are read through to our fake editor; only walking them is noted.
  const api = new Proxy(fake, {
    ownKeys: (target) => {
      walked.push("list of members");
      return Reflect.ownKeys(target);
    },
    getOwnPropertyDescriptor: (target, key) => {
      walked.push(`description of ${String(key)}`);
      return Reflect.getOwnPropertyDescriptor(target, key);
    },
  });
  const Module = require("module") as { _load: (request: string, ...rest: unknown[]) => unknown };
  const load = Module._load;
  Module._load = function (request: string, ...rest: unknown[]) {
    return request === "vscode" ? api : load.call(this, request, ...rest);
  };
  try {
    const extension = require(path.join(extensionRoot, "out", "extension.js")) as { activate?: unknown };
    assert.strictEqual(typeof extension.activate, "function");
    assert.deepStrictEqual(walked, []);
  } finally {
    Module._load = load;
  }
});
