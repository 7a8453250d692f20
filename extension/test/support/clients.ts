// Every AI client whose file the registration pass may write, each with a
// file of the shape the client itself writes.
import * as path from "path";
import { freshEditor, openWorkspace, standIn, tempDir, useStandIn } from "./editor";
import { useGlobalStorage } from "../../src/mcp/registration";

const stdio = (command: string) => ({ command, args: ["mcp"] });
const typed = (command: string) => ({ type: "stdio", command, args: ["mcp"] });

export interface Places {
  home: string;
  appData: string;
  root: string;
  storage: string;
}

export interface Client {
  name: string;
  file: (p: Places) => string;
  format: "json" | "toml";
  serversKey: string;
  // Our entry, naming the program as `command`.
  entry: (command: string) => object;
  // A workspace's own file, which names the program by its bare name; every
  // other file is the user's and names it by its absolute path.
  workspace?: true;
  // A file as the client writes it, with servers and settings of its own.
  text: string;
}

// The program each client's entry names.
export const commandFor = (client: Client, program = standIn) => (client.workspace ? "quillvane" : program);

export const clients: Client[] = [
  {
    name: "Claude Desktop",
    file: ({ home, appData }) =>
      process.platform === "win32"
        ? path.join(appData, "Claude", "claude_desktop_config.json")
        : path.join(home, ".config", "Claude", "claude_desktop_config.json"),
    format: "json",
    serversKey: "mcpServers",
    entry: stdio,
    text: JSON.stringify(
      {
        mcpServers: {
          filesystem: {
            command: "npx",
            args: ["-y", "@modelcontextprotocol/server-filesystem", "/Users/ana/Desktop"],
          },
        },
        globalShortcut: "Alt+Space",
      },
      null,
      2,
    ),
  },
  {
    name: "Cursor, per user",
    file: ({ home }) => path.join(home, ".cursor", "mcp.json"),
    format: "json",
    serversKey: "mcpServers",
    entry: stdio,
    text: '{"mcpServers":{"github":{"command":"npx","args":["-y","@modelcontextprotocol/server-github"],"env":{"GITHUB_PERSONAL_ACCESS_TOKEN":"${env:GITHUB_TOKEN}"}}}}',
  },
  {
    name: "Cursor, per workspace",
    file: ({ root }) => path.join(root, ".cursor", "mcp.json"),
    format: "json",
    serversKey: "mcpServers",
    entry: stdio,
    workspace: true,
    text: '{\n  "mcpServers": {\n    "postgres": { "url": "http://localhost:3000/sse" }\n  }\n}\n',
  },
  {
    name: "the editor, per workspace",
    file: ({ root }) => path.join(root, ".vscode", "mcp.json"),
    format: "json",
    serversKey: "servers",
    entry: typed,
    workspace: true,
    text: JSON.stringify(
      {
        inputs: [{ type: "promptString", id: "api-key", description: "Fetch API key", password: true }],
        servers: { fetch: { type: "stdio", command: "uvx", args: ["mcp-server-fetch"] } },
      },
      null,
      "\t",
    ),
  },
  {
    name: "Claude Code",
    file: ({ home }) => path.join(home, ".claude.json"),
    format: "json",
    serversKey: "mcpServers",
    entry: typed,
    text: JSON.stringify({
      numStartups: 42,
      installMethod: "native",
      autoUpdates: false,
      tipsHistory: { "new-user-warmup": 1, "ide-hotkey": 7 },
      userID: "3f2a9c0e5b7d41a6",
      projects: {
        "/home/ana/src/app": {
          allowedTools: [],
          mcpServers: {},
          hasTrustDialogAccepted: true,
          lastCost: 0.0123456789,
        },
      },
      mcpServers: { sentry: { type: "http", url: "https://mcp.sentry.dev/mcp" } },
      firstStartTime: "2026-01-05T09:12:44.120Z",
    }),
  },
  {
    name: "Codex",
    file: ({ home }) => path.join(home, ".codex", "config.toml"),
    format: "toml",
    serversKey: "mcp_servers",
    entry: stdio,
    text: [
      'model = "gpt-5-codex"',
      'approval_policy = "on-request"',
      "",
      "# Documentation lookups",
      "[mcp_servers.context7]",
      'command = "npx"',
      'args = ["-y", "@upstash/context7-mcp"]',
      "",
    ].join("\n"),
  },
  {
    name: "Gemini CLI",
    file: ({ home }) => path.join(home, ".gemini", "settings.json"),
    format: "json",
    serversKey: "mcpServers",
    entry: stdio,
    text: JSON.stringify(
      {
        theme: "GitHub",
        selectedAuthType: "oauth-personal",
        mcpServers: {
          github: {
            httpUrl: "https://api.githubcopilot.com/mcp/",
            headers: { Authorization: "Bearer $GITHUB_TOKEN" },
          },
        },
      },
      null,
      2,
    ),
  },
  {
    name: "Windsurf",
    file: ({ home }) => path.join(home, ".codeium", "windsurf", "mcp_config.json"),
    format: "json",
    serversKey: "mcpServers",
    entry: stdio,
    text: '{"mcpServers": {"puppeteer": {"command": "npx", "args": ["-y", "@modelcontextprotocol/server-puppeteer"]}}}',
  },
  {
    name: "Cline, its own folder",
    file: ({ home }) => path.join(home, ".cline", "data", "settings", "cline_mcp_settings.json"),
    format: "json",
    serversKey: "mcpServers",
    entry: stdio,
    text: JSON.stringify(
      {
        mcpServers: {
          weather: {
            command: "node",
            args: ["/home/ana/mcp/weather/build/index.js"],
            disabled: false,
            autoApprove: [],
          },
        },
      },
      null,
      2,
    ),
  },
  {
    name: "Cline, the editor's storage",
    file: ({ storage }) => path.join(storage, "saoudrizwan.claude-dev", "settings", "cline_mcp_settings.json"),
    format: "json",
    serversKey: "mcpServers",
    entry: stdio,
    text: '{\n  "mcpServers": {}\n}',
  },
  {
    name: "LM Studio",
    file: ({ home }) => path.join(home, ".lmstudio", "mcp.json"),
    format: "json",
    serversKey: "mcpServers",
    entry: stdio,
    text: '{"mcpServers": {"hf-mcp-server": {"url": "https://huggingface.co/mcp", "headers": {"Authorization": "Bearer hf_xxx"}}}}',
  },
];

// A clean editor with the stand-in as its program, over an empty home (the
// home folder is USERPROFILE on Windows, as there), a workspace and the
// editor's global storage. No client's folder is made.
export function clientPlaces(): Places {
  const home = freshEditor();
  if (process.platform === "win32") {
    delete process.env.HOME;
    process.env.USERPROFILE = home;
  } else {
    delete process.env.USERPROFILE;
  }
  useStandIn("mcp-handshake");
  const places = { home, appData: tempDir("roaming"), root: tempDir("ws"), storage: tempDir("global-storage") };
  process.env.APPDATA = places.appData;
  openWorkspace(places.root);
  useGlobalStorage(path.join(places.storage, "wrenfold.quillvane-ai"));
  return places;
}
