// A package the editor refuses: our own package, packed by our packer, with an
// `engines` range that no editor version satisfies.
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { repoRoot } from './fixtures.js';

const unsatisfiable = '^99.0.0';

export async function buildRefusedPackage(dir) {
    const { packVsix } = await import(join(repoRoot, 'extension/scripts/pack-vsix.mjs'));
    const ext = join(repoRoot, 'extension');
    const src = join(dir, 'extension');
    mkdirSync(join(src, 'out'), { recursive: true });
    for (const f of ['icon.png', 'readme.md', 'LICENSE.txt', 'out/extension.js']) copyFileSync(join(ext, f), join(src, f));
    const manifest = JSON.parse(readFileSync(join(ext, 'package.json'), 'utf8'));
    manifest.engines = { ...manifest.engines, vscode: unsatisfiable };
    writeFileSync(join(src, 'package.json'), JSON.stringify(manifest, null, 2));
    const vsix = join(dir, 'quillvane-ai-1.4.0.vsix');
    writeFileSync(vsix, await packVsix(src));
    return vsix;
}
