// Programs a first run meets: the backend tool at a place of the test's
// choosing, a stand-in `uv` that records how it was run, and a stand-in
// quillvane-ai wheel for a real installer to install. Each runs the
// stand-in backend with this Node, whose paths are baked in when written.
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createHash } from "node:crypto";
import { createRequire } from "node:module";
import { join } from "node:path";
import { repoRoot, standinBinDir } from "./fixtures.js";

const standin = join(standinBinDir, "quillvane");
const q = (s) => `'${s.replaceAll("'", "'\\''")}'`;

function writeProgram(file, text) {
    writeFileSync(file, text);
    chmodSync(file, 0o755);
    return file;
}

// FOLDER/quillvane: the stand-in backend, as an installer would leave it.
export function writeBackendProgram(folder) {
    mkdirSync(folder, { recursive: true });
    return writeProgram(join(folder, "quillvane"), `#!/bin/sh\nexec ${q(process.execPath)} ${q(standin)} "$@"\n`);
}

// FOLDER/uv: installs nothing, writes its arguments to `argsFile`, one a
// line, and exits 0.
export function writeUvStandin(folder, argsFile) {
    mkdirSync(folder, { recursive: true });
    return writeProgram(join(folder, "uv"), `#!/bin/sh\nprintf '%s\\n' "$@" > ${q(argsFile)}\n`);
}

// The arguments the uv stand-in was last run with; null when it never ran.
export function uvArguments(argsFile) {
    try {
        return readFileSync(argsFile, "utf8").split("\n").slice(0, -1);
    } catch (e) {
        if (e.code === "ENOENT") return null;
        throw e;
    }
}

// Writes quillvane_ai-0.0.0-py3-none-any.whl into `folder`: a pure-Python
// wheel whose console script `quillvane` replaces its process with the
// stand-in backend. Returns the wheel's path.
export async function buildBackendWheel(folder) {
    const distInfo = "quillvane_ai-0.0.0.dist-info";
    const files = [
        [
            "quillvane_standin/__init__.py",
            [
                "import os",
                "import sys",
                "",
                `NODE = ${JSON.stringify(process.execPath)}`,
                `STANDIN = ${JSON.stringify(standin)}`,
                "",
                "",
                "def main():",
                "    os.execv(NODE, [NODE, STANDIN] + sys.argv[1:])",
                "",
            ].join("\n"),
        ],
        [`${distInfo}/METADATA`, "Metadata-Version: 2.1\nName: quillvane-ai\nVersion: 0.0.0\n"],
        [
            `${distInfo}/WHEEL`,
            "Wheel-Version: 1.0\nGenerator: quillvane-e2e\nRoot-Is-Purelib: true\nTag: py3-none-any\n",
        ],
        [`${distInfo}/entry_points.txt`, "[console_scripts]\nquillvane = quillvane_standin:main\n"],
        [`${distInfo}/top_level.txt`, "quillvane_standin\n"],
    ].map(([name, text]) => ({ name, bytes: Buffer.from(text, "utf8") }));
    // RECORD: each file's hash (URL-safe base64, unpadded) and size; its own line has neither.
    const record = [
        ...files.map(
            ({ name, bytes }) =>
                `${name},sha256=${createHash("sha256").update(bytes).digest("base64url")},${bytes.length}`,
        ),
        `${distInfo}/RECORD,,`,
        "",
    ].join("\n");
    files.push({ name: `${distInfo}/RECORD`, bytes: Buffer.from(record, "utf8") });

    // The packer's zip library, from the extension's packages.
    const yazl = createRequire(join(repoRoot, "extension/package.json"))("yazl");
    const zip = new yazl.ZipFile();
    for (const { name, bytes } of files) zip.addBuffer(bytes, name);
    zip.end();
    const chunks = [];
    for await (const chunk of zip.outputStream) chunks.push(chunk);
    mkdirSync(folder, { recursive: true });
    const wheel = join(folder, "quillvane_ai-0.0.0-py3-none-any.whl");
    writeFileSync(wheel, Buffer.concat(chunks));
    return wheel;
}
