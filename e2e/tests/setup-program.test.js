// The real setup program under Wine, installing into the real editor: its
// launcher is a code.cmd that hands the call to code-server's CLI.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { makeFixtures, repoRoot } from '../lib/fixtures.js';
import { runCli } from '../lib/code-server.js';
import { buildRefusedPackage } from '../lib/variant-package.js';
import { buildDir, buildSetupTools, runSetup, winPath, writeLauncherBridge } from '../lib/wine-setup.js';

const realSetup = join(repoRoot, 'dist/QuillVaneSetup.exe');
const MB_ICONERROR = 0x10;
const MB_ICONINFORMATION = 0x40;
const success = '🎉 Success!\n\nQuillVane AI Extension v1.4.0 has been successfully installed into Visual Studio Code!'
    + '\n\nYou can now open VS Code to use the AST Reachability Slicer, zero-token Mermaid visualizer, and local MCP server.';

describe('setup program into code-server under Wine', () => {
    let fx;
    let refusedVsix;
    let refusedSetup;

    before(async () => {
        fx = makeFixtures();
        refusedVsix = await buildRefusedPackage(join(buildDir, 'refused'));
        refusedSetup = buildSetupTools(refusedVsix);
    });

    after(() => fx?.cleanup());

    // One setup run with code.cmd first on PATH and its own temporary folder.
    async function install(setupExe, name) {
        const run = join(fx.dirs.base, name);
        const temp = join(run, 'temp');
        mkdirSync(temp, { recursive: true });
        const launcher = writeLauncherBridge(join(run, 'launcher'), fx.dirs);
        const result = await runSetup(setupExe, join(run, 'setup'), {
            PATH: `${winPath(launcher.dir)};C:\\windows\\system32;C:\\windows`,
            TEMP: winPath(temp),
            TMP: winPath(temp),
        });
        return { ...result, temp, tempLeft: readdirSync(temp) };
    }

    const listed = async () => (await runCli(fx.dirs, ['--list-extensions', '--show-versions'])).output;

    it('installs the package it carries and says so; the temporary package is gone', async () => {
        const r = await install(realSetup, 'success');
        assert.equal(r.exitCode, 0, r.raw);
        assert.equal(r.boxes.length, 1, r.raw);
        const [box] = r.boxes;
        assert.equal(box.caption, 'QuillVane AI Setup');
        assert.equal(box.text, success);
        assert.equal(box.type & 0xf0, MB_ICONINFORMATION);
        assert.ok(box.packagePresent, 'the package file exists while the box is up');
        assert.deepEqual(r.tempLeft, [], 'temporary package removed');
        // Identifiers are case-insensitive; older builds list the publisher as the manifest spells it.
        assert.match(await listed(), /^wrenfold\.quillvane-ai@1\.4\.0$/im);
    });

    it('reports a package the editor refuses with the editor\'s own message after "Details:"', async () => {
        // What the editor itself says about this package, asked directly. Older
        // builds refuse it with exit status 0, so the message is what counts.
        const direct = await runCli(fx.dirs, ['--install-extension', refusedVsix, '--force']);

        const r = await install(refusedSetup, 'refused');
        assert.equal(r.exitCode, 0, r.raw);
        assert.equal(r.boxes.length, 1, r.raw);
        const [box] = r.boxes;
        assert.equal(box.caption, 'QuillVane AI Setup Error');
        assert.equal(box.type & 0xf0, MB_ICONERROR);
        // The editor names the file it was given: the setup program's temporary copy.
        const details = direct.output.replaceAll(pathToFileURL(refusedVsix).href,
            pathToFileURL(join(r.temp, 'quillvane-ai-1.4.0.vsix')).href);
        assert.match(details, /not compatible with VS Code/);
        assert.ok(box.text.startsWith('Failed to install extension into VS Code:\n'), box.text);
        assert.ok(box.text.endsWith(`\n\nDetails:\n${details}`), box.text);
        if (direct.status !== 0) assert.equal(box.text, `Failed to install extension into VS Code:\nexit status ${direct.status}\n\nDetails:\n${details}`);
        assert.deepEqual(r.tempLeft, [], 'temporary package removed');
    });
});
