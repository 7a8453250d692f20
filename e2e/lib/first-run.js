// A user's machine before our first run: clients with their folders and no
// entry of ours, and a way to see what is in their files.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

export const firstRunFiles = {
    // The user's own server and settings.
    claude: {
        in: "home",
        path: ".config/Claude/claude_desktop_config.json",
        text: '{"mcpServers": {"files": {"command": "npx", "args": ["files-server"]}}, "theme": "dark"}\n',
    },
    cursorHome: { in: "home", path: ".cursor/mcp.json" },
    gemini: { in: "home", path: ".gemini/settings.json" },
    codex: { in: "home", path: ".codex/config.toml" },
    vscodeWorkspace: { in: "workspace", path: ".vscode/mcp.json" },
};

// Each client file's text, null where there is none.
export function clientTexts(fx, files = firstRunFiles) {
    return Object.fromEntries(
        Object.entries(files).map(([name, f]) => {
            const file = join(fx.dirs[f.in], f.path);
            return [name, existsSync(file) ? readFileSync(file, "utf8") : null];
        }),
    );
}

// The server entry named quillvane in a client's JSON file.
export const jsonEntry = (text, key = "mcpServers") => JSON.parse(text)[key].quillvane;
