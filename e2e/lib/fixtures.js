// Fresh folders for one run: the server's own state, a home folder with
// Cursor's and Claude Desktop's folders, a workspace with .vscode/ and
// .cursor/, and the scripted stand-in backend first on PATH (or other
// folders, `onPath`, a relative one inside the run's folder: none for a
// machine without the backend).
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const draft07 = JSON.parse(
    readFileSync(createRequire(import.meta.url).resolve("ajv/dist/refs/json-schema-draft-07.json"), "utf8"),
);

export const repoRoot = fileURLToPath(new URL("../..", import.meta.url));
export const vsixPath = join(repoRoot, "dist/quillvane-ai-1.4.0.vsix");
export const standinBinDir = join(repoRoot, "extension/test/fixtures/bin");

// Files the registration pass meets at activation, by what should happen to
// them; each lies in the home folder or the workspace (`in`), whose folder
// exists, and holds `text` when that is given.
export const clientFiles = {
    // Other servers and settings, which must survive in their order.
    claude: {
        in: "home",
        path: ".config/Claude/claude_desktop_config.json",
        text: '{"globalShortcut": "Ctrl+Space", "mcpServers": {"files": {"command": "npx", "args": ["files-server"]}}, "theme": "dark"}\n',
    },
    // Cursor's folder without its file: the file is created.
    cursorHome: { in: "home", path: ".cursor/mcp.json" },
    // JSON with comments cannot be parsed: left alone, with a skip line.
    cursorWorkspace: {
        in: "workspace",
        path: ".cursor/mcp.json",
        text: '{\n  // team servers\n  "mcpServers": {}\n}\n',
    },
    vscodeWorkspace: { in: "workspace", path: ".vscode/mcp.json" },
};

export function makeFixtures(files = clientFiles, { onPath = [standinBinDir] } = {}) {
    const base = mkdtempSync(join(tmpdir(), "quillvane-e2e-"));
    const dir = (...parts) => {
        const p = join(base, ...parts);
        mkdirSync(p, { recursive: true });
        return p;
    };
    const dirs = {
        base,
        userData: dir("user-data"),
        extensions: dir("extensions"),
        // The usual place, where the editor also looks for Claude Desktop's file.
        config: dir("home/.config"),
        tmp: dir("tmp"),
        profile: dir("chromium-profile"),
        home: dir("home"),
        workspace: dir("workspace"),
    };

    // The editor takes the extension host's environment from a login shell,
    // whose system profile resets PATH; the user's profile puts the stand-in first.
    const pathFront = onPath.map((folder) => `${resolve(base, folder)}:`).join("");
    writeFileSync(join(dirs.home, ".bash_profile"), `export PATH='${pathFront}'"$PATH"\n`);
    for (const f of Object.values(files)) {
        dir(f.in, dirname(f.path));
        if (f.text !== undefined) writeFileSync(join(dirs[f.in], f.path), f.text);
    }
    dir("workspace/src");
    writeFileSync(
        join(dirs.workspace, "src/calc.py"),
        "def ratio(done, total_count):\n    return done / total_count\n",
    );
    writeFileSync(join(dirs.workspace, "src/app.py"), "from calc import ratio\n\nprint(ratio(1, 0))\n");

    // The editor keeps its settings here; nothing may reach out or pop up.
    dir("user-data/User");
    writeFileSync(
        join(dirs.userData, "User/settings.json"),
        JSON.stringify(
            {
                "extensions.autoCheckUpdates": false,
                "extensions.autoUpdate": false,
                "extensions.ignoreRecommendations": true,
                "telemetry.telemetryLevel": "off",
                "workbench.startupEditor": "none",
                "workbench.tips.enabled": false,
                "git.enabled": false,
                // The editor checks each MCP tool's input schema against draft 7 of
                // JSON Schema, which it downloads; offline the check fails and every
                // tool is dropped. Given here, the meta-schema needs no download.
                "json.schemas": [{ url: "https://json-schema.org/draft-07/schema", schema: draft07 }],
                // The editor lists the servers in these clients' files (older builds
                // by default, where an object turns single sources off; newer ones when asked).
                "chat.mcp.discovery.enabled": {
                    "claude-desktop": true,
                    "cursor-global": true,
                    "cursor-workspace": true,
                },
            },
            null,
            2,
        ),
    );

    const standin = {
        log: join(base, "standin.jsonl"),
        scenarioFile: join(base, "standin-scenario"),
    };
    writeFileSync(standin.log, "");
    writeFileSync(standin.scenarioFile, "default");

    return {
        dirs,
        standin,
        // The backend runs the stand-in recorded, in the order they happened.
        standinCalls: () =>
            readFileSync(standin.log, "utf8")
                .split("\n")
                .filter(Boolean)
                .map((l) => JSON.parse(l)),
        setScenario: (name) => writeFileSync(standin.scenarioFile, name),
        serverEnv: (extra) => ({
            HOME: dirs.home,
            SHELL: "/bin/bash",
            PATH: `${pathFront}${process.env.PATH}`,
            QUILLVANE_STANDIN_LOG: standin.log,
            QUILLVANE_STANDIN_SCENARIO_FILE: standin.scenarioFile,
            ...extra,
        }),
        cleanup: () => {
            if (!process.env.E2E_KEEP) rmSync(base, { recursive: true, force: true });
        },
    };
}

// The "QuillVane" output channel as the editor stored it for this run.
export function outputChannelText(dirs, name = "QuillVane") {
    return channelText(join(dirs.userData, "logs"), name);
}

// The channel as the latest server start over these folders stored it: each
// start logs into a folder of its own, named by its time.
export function latestOutputChannelText(dirs, name = "QuillVane") {
    const logs = join(dirs.userData, "logs");
    const latest = readdirSync(logs).sort().at(-1);
    return latest === undefined ? "" : channelText(join(logs, latest), name);
}

function channelText(logs, name) {
    const files = readdirSync(logs, { recursive: true }).filter((f) =>
        new RegExp(`output_logging_[^/]*/\\d+-${name}\\.log$`).test(f),
    );
    return files.map((f) => readFileSync(join(logs, f), "utf8")).join("");
}
