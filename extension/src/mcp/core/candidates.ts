// The AI clients' configuration files that may receive our MCP server entry.
import * as path from "path";
import { homeFolder } from "../../core/homeFolder";

export type EntryFormat = "json" | "toml";

export interface McpCandidate {
  // The client as the user knows it.
  name: string;
  path: string;
  // The folder whose presence means the client is installed; we never create it.
  folder: string;
  format: EntryFormat;
  serversKey: string;
  entry: { command: string; args: string[] };
  // For a workspace's own files, the root they must stay in. Every other
  // file is the user's own.
  within?: string;
}

// Most clients read servers from "mcpServers" as {"command", "args"}. The
// editor reads a workspace's .vscode/mcp.json only under "servers", with the
// transport named, so an entry under "mcpServers" there would never be seen;
// Claude Code's own file names the transport too.
//
// A client started from the desktop does not search the user's shell PATH, so
// the user's own files name the program by the absolute path found on this
// machine. A workspace's files travel with the repository to other machines,
// where that path means nothing: they name it by its bare name.
const bareName = "quillvane";
const clientEntry = (command: string) => ({ command, args: ["mcp"] });
const typedEntry = (command: string) => ({ type: "stdio", command, args: ["mcp"] });

export interface CandidateEnvironment {
  platform: NodeJS.Platform;
  env: { [name: string]: string | undefined };
  workspaceRoot: string | undefined;
  // Windows: the names in %LOCALAPPDATA%\Packages, where packaged apps keep
  // their files; empty elsewhere.
  packages: readonly string[];
  // This extension's global storage folder, beside which other extensions
  // keep theirs; undefined when the editor gave none.
  globalStorage?: string;
  // The absolute path of the backend program, for the user's own files.
  program: string;
}

// Paths are joined in the flavour of `platform`, so every system's list can be
// computed anywhere. Without a home folder the home-based files are left out:
// joined to an empty home they would land below the host's working directory.
//
// On Windows, Claude Desktop installed as a package (the store's and the
// download's alike) reads its file from the package's own folder,
// Packages\Claude_<publisher id>\LocalCache\Roaming\Claude, and ignores the
// classic one under APPDATA; an older install reads only the classic one. So
// each is a candidate: the classic file, then each Claude_* package's file,
// sorted by name. A package without that folder is skipped like any absent
// client.
export function mcpCandidates({
  platform,
  env,
  workspaceRoot,
  packages,
  globalStorage,
  program,
}: CandidateEnvironment): McpCandidate[] {
  const paths = platform === "win32" ? path.win32 : path.posix;
  const home = homeFolder(env);
  const json = (
    name: string,
    file: string,
    entry = clientEntry(program),
    folder = paths.dirname(file),
  ): McpCandidate => ({
    name,
    path: file,
    folder,
    format: "json",
    serversKey: "mcpServers",
    entry,
  });
  const candidates: McpCandidate[] = [];
  if (platform === "win32") {
    if (env.APPDATA)
      candidates.push(json("Claude Desktop", paths.join(env.APPDATA, "Claude", "claude_desktop_config.json")));
    if (env.LOCALAPPDATA) {
      const claudePackages = packages.filter((name) => name.toLowerCase().startsWith("claude_")).sort();
      for (const name of claudePackages) {
        const folder = paths.join(env.LOCALAPPDATA, "Packages", name, "LocalCache", "Roaming", "Claude");
        candidates.push(json("Claude Desktop (Store)", paths.join(folder, "claude_desktop_config.json")));
      }
    }
  } else if (home && platform === "darwin") {
    candidates.push(
      json(
        "Claude Desktop",
        paths.join(home, "Library", "Application Support", "Claude", "claude_desktop_config.json"),
      ),
    );
  } else if (home) {
    candidates.push(json("Claude Desktop", paths.join(home, ".config", "Claude", "claude_desktop_config.json")));
  }
  if (home) candidates.push(json("Cursor", paths.join(home, ".cursor", "mcp.json")));
  if (workspaceRoot !== undefined) {
    candidates.push({
      ...json("Cursor (workspace)", paths.join(workspaceRoot, ".cursor", "mcp.json"), clientEntry(bareName)),
      within: workspaceRoot,
    });
    candidates.push({
      ...json("VS Code (workspace)", paths.join(workspaceRoot, ".vscode", "mcp.json"), typedEntry(bareName)),
      serversKey: "servers",
      within: workspaceRoot,
    });
  }

  // Claude Code keeps its state, servers included, in .claude.json beside its
  // folder in the home folder, or inside the folder CLAUDE_CONFIG_DIR names.
  if (env.CLAUDE_CONFIG_DIR) {
    candidates.push(json("Claude Code", paths.join(env.CLAUDE_CONFIG_DIR, ".claude.json"), typedEntry(program)));
  } else if (home) {
    candidates.push(
      json("Claude Code", paths.join(home, ".claude.json"), typedEntry(program), paths.join(home, ".claude")),
    );
  }
  const codexHome = env.CODEX_HOME || (home ? paths.join(home, ".codex") : "");
  if (codexHome) {
    const file = paths.join(codexHome, "config.toml");
    candidates.push({ ...json("Codex", file), format: "toml", serversKey: "mcp_servers" });
  }
  if (home) {
    candidates.push(json("Gemini CLI", paths.join(home, ".gemini", "settings.json")));
    candidates.push(json("Windsurf", paths.join(home, ".codeium", "windsurf", "mcp_config.json")));
    candidates.push(json("Cline", paths.join(home, ".cline", "data", "settings", "cline_mcp_settings.json")));
  }
  if (globalStorage) {
    const cline = paths.join(paths.dirname(globalStorage), "saoudrizwan.claude-dev", "settings");
    candidates.push(json("Cline (extension)", paths.join(cline, "cline_mcp_settings.json")));
  }
  if (home) candidates.push(json("LM Studio", paths.join(home, ".lmstudio", "mcp.json")));
  return candidates;
}
