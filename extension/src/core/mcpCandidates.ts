// The AI clients' configuration files that may receive our MCP server entry.
import * as path from "path";

export interface McpCandidate {
  path: string;
  serversKey: string;
  entry: unknown;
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
}

export function mcpCandidates({ platform, env, workspaceRoot }: CandidateEnvironment): McpCandidate[] {
  const home = env.HOME || env.USERPROFILE || "";
  const client = (file: string): McpCandidate => ({ path: file, serversKey: "mcpServers", entry: clientEntry });
  const candidates: McpCandidate[] = [];
  if (platform === "win32") {
    if (env.APPDATA) candidates.push(client(path.join(env.APPDATA, "Claude", "claude_desktop_config.json")));
  } else if (platform === "darwin") {
    candidates.push(client(path.join(home, "Library", "Application Support", "Claude", "claude_desktop_config.json")));
  } else {
    candidates.push(client(path.join(home, ".config", "Claude", "claude_desktop_config.json")));
  }
  candidates.push(client(path.join(home, ".cursor", "mcp.json")));
  if (workspaceRoot !== undefined) {
    candidates.push(client(path.join(workspaceRoot, ".cursor", "mcp.json")));
    candidates.push({ path: path.join(workspaceRoot, ".vscode", "mcp.json"), serversKey: "servers", entry: editorEntry });
  }
  return candidates;
}
