// Variants of our package, packed by our own packer from a copy of the
// extension folder with a changed manifest (and, optionally, runtime).
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { repoRoot } from './fixtures.js';

export async function buildVariantPackage(dir, editManifest, runtimeSource) {
    const { packVsix } = await import(join(repoRoot, 'extension/scripts/pack-vsix.mjs'));
    const ext = join(repoRoot, 'extension');
    const src = join(dir, 'extension');
    mkdirSync(join(src, 'out'), { recursive: true });
    for (const f of ['icon.png', 'readme.md', 'LICENSE.txt', 'out/extension.js']) copyFileSync(join(ext, f), join(src, f));
    if (runtimeSource !== undefined) writeFileSync(join(src, 'out/extension.js'), runtimeSource);
    const manifest = editManifest(JSON.parse(readFileSync(join(ext, 'package.json'), 'utf8')));
    writeFileSync(join(src, 'package.json'), JSON.stringify(manifest, null, 2));
    const vsix = join(dir, `${manifest.name}-${manifest.version}.vsix`);
    writeFileSync(vsix, await packVsix(src));
    return vsix;
}

// The editor refuses it: an `engines` range that no editor version satisfies.
export function buildRefusedPackage(dir) {
    return buildVariantPackage(dir, (m) => ({ ...m, engines: { ...m.engines, vscode: '^99.0.0' } }));
}

// The baseline for activation timings: same start-up event, nothing to do.
export function buildEmptyPackage(dir) {
    return buildVariantPackage(dir, (m) => ({
        ...m,
        name: 'quillvane-empty',
        displayName: 'QuillVane Empty Baseline',
        contributes: {},
    }), 'exports.activate = () => {};\nexports.deactivate = () => {};\n');
}
