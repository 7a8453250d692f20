// The real setup program under Wine, installing into the real editor: its
// launcher is a code.cmd that hands the call to code-server's CLI.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { makeFixtures, repoRoot } from "../lib/fixtures.js";
import { runCli } from "../lib/code-server.js";
import { buildRefusedPackage } from "../lib/variant-package.js";
import { buildDir, buildSetupTools, runSetup, winPath, writeLauncherBridge } from "../lib/wine-setup.js";

const realSetup = join(repoRoot, "dist/QuillVaneSetup.exe");
const MB_ICONERROR = 0x10;
const MB_ICONINFORMATION = 0x40;
const success =
    "🎉 Success!\n\nQuillVane AI Extension v1.4.0 has been successfully installed into Visual Studio Code!" +
    "\n\nYou can now open VS Code to use the AST Reachability Slicer, zero-token Mermaid visualizer, and local MCP server.";

describe("setup program into code-server under Wine", () => {
    let fx;
    // The refused package gets an editor of its own: one that already has
    // the accepted package would list it, whatever became of the refused one.
    let refusedFx;
    let refusedVsix;
    let refusedSetup;

    before(async () => {
        fx = makeFixtures();
        refusedFx = makeFixtures();
        refusedVsix = await buildRefusedPackage(join(buildDir, "refused"));
        refusedSetup = buildSetupTools(refusedVsix);
    });

    after(() => {
        fx?.cleanup();
        refusedFx?.cleanup();
    });

    // One setup run with code.cmd first on PATH and its own temporary folder.
    async function install(setupExe, name, dirs = fx.dirs) {
        const run = join(dirs.base, name);
        const temp = join(run, "temp");
        mkdirSync(temp, { recursive: true });
        const launcher = writeLauncherBridge(join(run, "launcher"), dirs);
        const result = await runSetup(setupExe, join(run, "setup"), {
            PATH: `${winPath(launcher.dir)};C:\\windows\\system32;C:\\windows`,
            TEMP: winPath(temp),
            TMP: winPath(temp),
        });
        return { ...result, temp, tempLeft: readdirSync(temp) };
    }

    const listed = async (dirs = fx.dirs) => (await runCli(dirs, ["--list-extensions", "--show-versions"])).output;

    it("installs the package it carries and says so; the temporary package is gone", async () => {
        const r = await install(realSetup, "success");
        assert.equal(r.exitCode, 0, r.raw);
        assert.equal(r.boxes.length, 1, r.raw);
        const [box] = r.boxes;
        assert.equal(box.caption, "QuillVane AI Setup");
        assert.equal(box.text, success);
        assert.equal(box.type & 0xf0, MB_ICONINFORMATION);
        assert.ok(box.packagePresent, "the package file exists while the box is up");
        assert.deepEqual(r.tempLeft, [], "temporary package removed");
        // Identifiers are case-insensitive; older builds list the publisher as the manifest spells it.
        assert.match(await listed(), /^wrenfold\.quillvane-ai@1\.4\.0$/im);
    });

    it('reports a package the editor refuses, with the editor\'s own message after "Details:"', async () => {
        // The editor's first run writes its default configuration and says
        // so; the listing takes that run and shows the editor starts empty.
        assert.doesNotMatch(await listed(refusedFx.dirs), /^wrenfold\.quillvane-ai@/im);
        // What the editor itself says about this package, asked directly.
        // Some builds exit 0 after refusing it; the setup program then
        // learns of the refusal from the listing.
        const direct = await runCli(refusedFx.dirs, ["--install-extension", refusedVsix, "--force"]);
        assert.match(direct.output, /not compatible with VS Code/);

        const r = await install(refusedSetup, "refused", refusedFx.dirs);
        assert.equal(r.exitCode, 0, r.raw);
        assert.equal(r.boxes.length, 1, r.raw);
        const [box] = r.boxes;
        assert.equal(box.caption, "QuillVane AI Setup Error");
        assert.equal(box.type & 0xf0, MB_ICONERROR);
        // The editor names the file it was given: the setup program's temporary copy.
        const details = direct.output.replaceAll(
            pathToFileURL(refusedVsix).href,
            pathToFileURL(join(r.temp, "quillvane-ai-1.4.0.vsix")).href,
        );
        const reason =
            direct.status === 0
                ? "the editor did not list wrenfold.quillvane-ai@1.4.0 after installing it"
                : `exit status ${direct.status}`;
        const head = `Failed to install extension into VS Code:\n${reason}\n\nDetails:\n${details}`;
        // After a clean exit, of the listing only what concerns our
        // extension follows the install's output: here, that it is absent.
        const notInList = "wrenfold.quillvane-ai is not in the editor's list of extensions.\n";
        const lineBreak = details === "" || details.endsWith("\n") ? "" : "\n";
        assert.equal(box.text, direct.status !== 0 ? head : head + lineBreak + notInList);
        assert.doesNotMatch(await listed(refusedFx.dirs), /^wrenfold\.quillvane-ai@/im);
        assert.deepEqual(r.tempLeft, [], "temporary package removed");
    });
});
