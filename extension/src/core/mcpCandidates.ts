// The AI clients' configuration files that may receive our MCP server entry.
import * as path from "path";
import { homeFolder } from "./homeFolder";

export interface McpCandidate {
  path: string;
  serversKey: string;
  entry: unknown;
  // For a workspace's own files, the root they must stay in.
  within?: string;
}

// Claude Desktop and Cursor read servers from "mcpServers" as
// {"command", "args"}. The editor reads a workspace's .vscode/mcp.json only
// under "servers", with the transport named, so an entry under "mcpServers"
// there would never be seen.
const clientEntry = { command: "quillvane", args: ["mcp"] };
const editorEntry = { type: "stdio", command: "quillvane", args: ["mcp"] };

export interface CandidateEnvironment {
  platform: NodeJS.Platform;
  env: { [name: string]: string | undefined };
  workspaceRoot: string | undefined;
  // Windows: the names in %LOCALAPPDATA%\Packages, where packaged apps keep
  // their files; empty elsewhere.
  packages: readonly string[];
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
export function mcpCandidates({ platform, env, workspaceRoot, packages }: CandidateEnvironment): McpCandidate[] {
  const paths = platform === "win32" ? path.win32 : path.posix;
  const home = homeFolder(env);
  const client = (file: string): McpCandidate => ({ path: file, serversKey: "mcpServers", entry: clientEntry });
  const candidates: McpCandidate[] = [];
  if (platform === "win32") {
    if (env.APPDATA) candidates.push(client(paths.join(env.APPDATA, "Claude", "claude_desktop_config.json")));
    if (env.LOCALAPPDATA) {
      const claudePackages = packages.filter((name) => name.toLowerCase().startsWith("claude_")).sort();
      for (const name of claudePackages) {
        const folder = paths.join(env.LOCALAPPDATA, "Packages", name, "LocalCache", "Roaming", "Claude");
        candidates.push(client(paths.join(folder, "claude_desktop_config.json")));
      }
    }
  } else if (home && platform === "darwin") {
    candidates.push(client(paths.join(home, "Library", "Application Support", "Claude", "claude_desktop_config.json")));
  } else if (home) {
    candidates.push(client(paths.join(home, ".config", "Claude", "claude_desktop_config.json")));
  }
  if (home) candidates.push(client(paths.join(home, ".cursor", "mcp.json")));
  if (workspaceRoot !== undefined) {
    candidates.push({ ...client(paths.join(workspaceRoot, ".cursor", "mcp.json")), within: workspaceRoot });
    candidates.push({
      path: paths.join(workspaceRoot, ".vscode", "mcp.json"),
      serversKey: "servers",
      entry: editorEntry,
      within: workspaceRoot,
    });
  }
  return candidates;
}
