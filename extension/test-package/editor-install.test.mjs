// A real editor build installs the package: code-server, as scripts/install-code-server.sh
// installs it (make test-deps runs that script); E2E_CODE_SERVER picks the build.
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { packVsix, writeIfChanged } from "../scripts/pack-vsix.mjs";
import { EXTENSION_DIR, extensionCopy, PACKAGE_FILES, readManifest, tempDir } from "./support.mjs";
import { codeServerCommand } from "../../e2e/lib/build.js";

// Runs code-server's command line against fresh profile, extension and config folders.
function codeServer(profile, args) {
  const [program, ...leading] = codeServerCommand;
  assert.ok(
    leading.every((f) => fs.existsSync(f)),
    `${leading.join(" ")} is missing: run scripts/install-code-server.sh`,
  );
  return spawnSync(
    program,
    [
      ...leading,
      "--extensions-dir",
      path.join(profile, "extensions"),
      "--user-data-dir",
      path.join(profile, "user-data"),
      ...args,
    ],
    {
      encoding: "utf8",
      timeout: 180_000,
      env: {
        ...process.env,
        XDG_CONFIG_HOME: path.join(profile, "config"),
        XDG_DATA_HOME: path.join(profile, "data"),
      },
    },
  );
}

async function packTo(t, extensionDir) {
  const vsix = path.join(tempDir(t), "quillvane-ai-1.4.0.vsix");
  writeIfChanged(vsix, await packVsix(extensionDir));
  return vsix;
}

test("code-server installs the package and lists it as wrenfold.quillvane-ai@1.4.0", async (t) => {
  const vsix = await packTo(t, EXTENSION_DIR);
  const profile = tempDir(t);

  const install = codeServer(profile, ["--install-extension", vsix]);
  assert.equal(install.status, 0, `install failed:\n${install.stdout}\n${install.stderr}`);
  assert.match(install.stdout, /successfully installed/);

  const list = codeServer(profile, ["--list-extensions", "--show-versions"]);
  assert.equal(list.status, 0, list.stderr);
  assert.deepEqual(
    list.stdout.split("\n").filter((line) => line.includes("@")),
    ["wrenfold.quillvane-ai@1.4.0"],
  );

  const installed = path.join(profile, "extensions", "wrenfold.quillvane-ai-1.4.0");
  // The editor writes its own metadata into the installed package.json; every other file is as packed.
  for (const name of PACKAGE_FILES.filter((file) => file !== "package.json")) {
    assert.ok(
      fs.readFileSync(path.join(installed, name)).equals(fs.readFileSync(path.join(EXTENSION_DIR, name))),
      name,
    );
  }
  // The editor adds its own install record to the manifest it keeps.
  const { __metadata, ...manifest } = JSON.parse(fs.readFileSync(path.join(installed, "package.json"), "utf8"));
  assert.ok(__metadata, "install record");
  assert.deepEqual(manifest, readManifest());
});

test("code-server refuses a package whose engine range it does not meet", async (t) => {
  const vsix = await packTo(
    t,
    extensionCopy(t, (pkg) => ({ ...pkg, engines: { vscode: "^99.0.0" } })),
  );
  const profile = tempDir(t);
  const install = codeServer(profile, ["--install-extension", vsix]);
  assert.notEqual(install.status, 0);
  assert.match(install.stderr, /not compatible/);
});
