// Variants of our package, packed by our own packer from a copy of the
// extension folder with a changed manifest (and, optionally, runtime).
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { packVsix } from "../../extension/scripts/pack-vsix.mjs";
import { copyExtension } from "../../extension/test-package/support.mjs";

export async function buildVariantPackage(dir, editManifest, runtimeSource) {
    const src = join(dir, "extension");
    const manifest = copyExtension(src, editManifest);
    if (runtimeSource !== undefined) writeFileSync(join(src, "out/extension.js"), runtimeSource);
    const vsix = join(dir, `${manifest.name}-${manifest.version}.vsix`);
    writeFileSync(vsix, await packVsix(src));
    return vsix;
}

// The editor refuses it: an `engines` range that no editor version satisfies.
export function buildRefusedPackage(dir) {
    return buildVariantPackage(dir, (m) => ({ ...m, engines: { ...m.engines, vscode: "^99.0.0" } }));
}

// The baseline for activation timings: same start-up event, nothing to do.
export function buildEmptyPackage(dir) {
    return buildVariantPackage(
        dir,
        (m) => ({
            ...m,
            name: "quillvane-empty",
            displayName: "QuillVane Empty Baseline",
            contributes: {},
        }),
        "exports.activate = () => {};\nexports.deactivate = () => {};\n",
    );
}
