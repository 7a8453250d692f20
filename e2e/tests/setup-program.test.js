// The real setup program under Wine, installing into the real editor: its
// launcher is a code.cmd that hands the call to code-server's CLI. The
// successful install runs the program as a release ships it: signed (with a
// throwaway CA made here) by the release script.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { makeFixtures } from "../lib/fixtures.js";
import { runCli } from "../lib/code-server.js";
import { buildRefusedPackage } from "../lib/variant-package.js";
import { buildDir, buildSetupTools, runSetup, winPath, writeLauncherBridge } from "../lib/wine-setup.js";
import { verifySigned } from "../../release/sign.mjs";
import { runRelease } from "../../release/test/support/run-release.mjs";
import { makeThrowawayPki } from "../../release/test/support/throwaway-pki.mjs";

// dist/'s program, signed into a release folder by the release script.
async function signedRelease() {
    const dir = join(buildDir, "signed");
    rmSync(dir, { recursive: true, force: true });
    const pki = makeThrowawayPki(join(dir, "pki"));
    const out = join(dir, "release");
    const r = await runRelease(out, { SIGN_PKCS12: pki.pkcs12, SIGN_PASSWORD_FILE: pki.passwordFile });
    if (r.status !== 0) throw new Error(`release with a throwaway key: ${r.output}`);
    return { exe: join(out, "QuillVaneSetup.exe"), caFile: pki.ca.cert };
}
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
    let signed;
    // Two editors at once: one reached through a plain code.cmd, the other
    // laid out as Cursor is, each with its own state.
    let codeFx;
    let forkFx;

    before(async () => {
        signed = await signedRelease();
        fx = makeFixtures();
        refusedFx = makeFixtures();
        refusedVsix = await buildRefusedPackage(join(buildDir, "refused"));
        refusedSetup = buildSetupTools(refusedVsix);
        codeFx = makeFixtures();
        forkFx = makeFixtures();
    });

    after(() => {
        fx?.cleanup();
        refusedFx?.cleanup();
        codeFx?.cleanup();
        forkFx?.cleanup();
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

    it("installs the package it carries and says so, signed as released; the temporary package is gone", async () => {
        const { problems, report } = verifySigned(signed.exe, signed.caFile, {
            description: "QuillVane AI Setup",
            url: "https://github.com/wrenfold",
            timestamp: false,
        });
        assert.deepEqual(problems, [], report);
        const r = await install(signed.exe, "success");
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

    it("installs into two editors at once, one laid out as a fork is, and names each", async () => {
        const run = join(codeFx.dirs.base, "two-editors");
        const temp = join(run, "temp");
        mkdirSync(temp, { recursive: true });
        // Cursor's layout: resources\app\bin holds cursor.cmd and a code.cmd
        // of its own, and resources\app\product.json names the fork. Its bin
        // comes first on PATH, as its installer puts it there.
        const forkApp = join(run, "Programs/cursor/resources/app");
        const fork = writeLauncherBridge(join(forkApp, "bin"), forkFx.dirs, ["cursor.cmd", "code.cmd"]);
        writeFileSync(
            join(forkApp, "product.json"),
            JSON.stringify(
                { nameShort: "Cursor", nameLong: "Cursor", applicationName: "cursor", dataFolderName: ".cursor" },
                null,
                2,
            ),
        );
        const code = writeLauncherBridge(join(run, "launcher"), codeFx.dirs);
        const r = await runSetup(signed.exe, join(run, "setup"), {
            PATH: `${winPath(fork.dir)};${winPath(code.dir)};C:\\windows\\system32;C:\\windows`,
            TEMP: winPath(temp),
            TMP: winPath(temp),
        });
        assert.equal(r.exitCode, 0, r.raw);
        assert.equal(r.boxes.length, 1, r.raw);
        const [box] = r.boxes;
        assert.equal(box.caption, "QuillVane AI Setup", r.raw);
        assert.equal(
            box.text,
            "🎉 Success!\n\nQuillVane AI Extension v1.4.0 has been successfully installed into Visual Studio Code and Cursor!" +
                "\n\nYou can now open any of them to use the AST Reachability Slicer, zero-token Mermaid visualizer, and local MCP server.",
        );
        assert.equal(box.type & 0xf0, MB_ICONINFORMATION);
        assert.deepEqual(readdirSync(temp), [], "temporary package removed");
        assert.match(await listed(codeFx.dirs), /^wrenfold\.quillvane-ai@1\.4\.0$/im);
        assert.match(await listed(forkFx.dirs), /^wrenfold\.quillvane-ai@1\.4\.0$/im);
    });
});
