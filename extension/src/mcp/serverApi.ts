// The editor's MCP server API as it stands from 1.101 on. We compile against
// the API of 1.80, which has none of it, so the few shapes we use are declared
// here and the editor module is read through them once the version allows.
import type * as vscode from "vscode";

export interface McpStdioServerDefinition {
  readonly label: string;
  command: string;
  args: string[];
  env: Record<string, string | number | null>;
  version?: string;
}

// Functions rather than methods: the editor calls them detached from the object.
export interface McpServerDefinitionProvider {
  readonly onDidChangeMcpServerDefinitions?: vscode.Event<void>;
  provideMcpServerDefinitions: (token: vscode.CancellationToken) => vscode.ProviderResult<McpStdioServerDefinition[]>;
  resolveMcpServerDefinition?: (
    server: McpStdioServerDefinition,
    token: vscode.CancellationToken,
  ) => vscode.ProviderResult<McpStdioServerDefinition>;
}

export interface McpServerApi {
  lm: {
    registerMcpServerDefinitionProvider(id: string, provider: McpServerDefinitionProvider): vscode.Disposable;
  };
  McpStdioServerDefinition: new (
    label: string,
    command: string,
    args?: string[],
    env?: Record<string, string | number | null>,
    version?: string,
  ) => McpStdioServerDefinition;
}

// The editor's module itself, read through the shapes above. Not through a
// namespace import: one used as a value makes the bundle copy every member of
// the editor's API into it as it loads.
export function mcpServerApi(): McpServerApi {
  // eslint-disable-next-line @typescript-eslint/no-require-imports
  return require("vscode") as McpServerApi;
}

// 1.100 has these functions as a proposed API, which throws for an extension
// that has not enabled it; from 1.101 on they are stable. Pre-release builds
// ("1.101.0-insider") count as their version.
export function hasMcpServerApi(editorVersion: string): boolean {
  const match = /^(\d+)\.(\d+)/.exec(editorVersion);
  if (!match) return false;
  const [major, minor] = [Number(match[1]), Number(match[2])];
  return major > 1 || (major === 1 && minor >= 101);
}
