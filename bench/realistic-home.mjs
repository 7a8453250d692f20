// A home folder as a user of every AI client has it, every start after the
// first: all ten clients' folders and files, each file already holding our
// entry, and a Claude Code ~/.claude.json of a given size, shaped as Claude
// Code writes it (top-level settings, then hundreds of projects, each with its
// prompt history, allowed tools and its own MCP servers). The content is drawn
// from a fixed seed, so every run builds the same bytes.
//
//   makeRealisticHome(home, { program, claudeJsonBytes, workspace, globalStorage })
//
// `program` is the absolute path the extension finds (our entries name it);
// `workspace`, when given, gets the workspace's Cursor and VS Code files (which
// name the program by its bare name); `globalStorage`, the editor's
// globalStorage folder, gets the Cline extension's file. Returns the paths
// written, ~/.claude.json first.
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";

// A small linear congruential generator: the same words for every run.
function words(seed) {
  let state = seed >>> 0;
  const vocabulary = (
    "fix the failing test in parser add a flag for verbose output refactor handler to use async " +
    "why does build break on windows rename module update docs explain this stack trace " +
    "write migration for users table bump dependency and rerun lint check memory leak in worker"
  ).split(" ");
  return (count) => {
    const out = [];
    for (let i = 0; i < count; i++) {
      state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
      out.push(vocabulary[state % vocabulary.length]);
    }
    return out.join(" ");
  };
}

const otherServers = {
  github: { command: "npx", args: ["-y", "@modelcontextprotocol/server-github"], env: { GITHUB_TOKEN: "ghp_x" } },
  filesystem: { command: "npx", args: ["-y", "@modelcontextprotocol/server-filesystem", "/home/ana/src"] },
};

function project(i, say) {
  const history = [];
  for (let h = 0; h < 60; h++) {
    history.push({
      display: say(12 + (h % 40)),
      pastedContents: h % 7 === 0 ? { 1: { id: 1, type: "text", content: say(80) } } : {},
    });
  }
  return {
    allowedTools: ["Bash(npm test:*)", "Bash(git status)", "Edit", `Bash(make -C build-${i})`],
    history,
    mcpContextUris: [],
    mcpServers:
      i % 3 === 0 ? { [`db-${i}`]: { type: "stdio", command: "node", args: [`tools/db-${i}.js`], env: {} } } : {},
    enabledMcpjsonServers: [],
    disabledMcpjsonServers: [],
    hasTrustDialogAccepted: true,
    projectOnboardingSeenCount: 1 + (i % 4),
    hasClaudeMdExternalIncludesApproved: false,
    hasClaudeMdExternalIncludesWarningShown: false,
    lastCost: 0.4 + (i % 17) / 10,
    lastAPIDuration: 20000 + i * 37,
    lastDuration: 90000 + i * 53,
    lastLinesAdded: i % 120,
    lastLinesRemoved: i % 45,
    lastSessionId: `5f1c${String(i).padStart(4, "0")}-8b2e-4c7a-9d1e-0a6b3c2d4e5f`,
    exampleFiles: ["src/index.ts", "src/server.ts", "test/api.test.ts"],
  };
}

// Claude Code's own file: settings, the projects until the text is about
// `bytes` long, and its user-level servers, ours among them.
function claudeJson(bytes, program) {
  const say = words(28);
  const projects = {};
  let size = 2000;
  for (let i = 0; size < bytes; i++) {
    const key = `/home/ana/src/${say(1)}-${i}`;
    projects[key] = project(i, say);
    // As it stands in the file: two levels deep, four more spaces a line.
    size += JSON.stringify(projects[key], null, 2).replaceAll("\n", "\n    ").length + key.length + 8;
  }
  const document = {
    numStartups: 412,
    installMethod: "global",
    autoUpdates: true,
    theme: "dark",
    tipsHistory: { "new-user-warmup": 7, "memory-command": 412, "shift-enter": 398 },
    firstStartTime: "2025-03-02T09:14:11.532Z",
    userID: "a3f9c2e47b1d0e8f6a5b4c3d2e1f0a9b8c7d6e5f4a3b2c1d0e9f8a7b6c5d4e3f",
    projects,
    oauthAccount: { accountUuid: "0b8f1e2d-3c4a-5b6c-7d8e-9f0a1b2c3d4e", emailAddress: "ana@example.com" },
    hasCompletedOnboarding: true,
    lastOnboardingVersion: "1.0.51",
    cachedChangelog: say(400),
    mcpServers: { ...otherServers, quillvane: { type: "stdio", command: program, args: ["mcp"] } },
  };
  return JSON.stringify(document, null, 2);
}

const json = (servers) => JSON.stringify({ mcpServers: servers }, null, 2);

export function makeRealisticHome(home, { program, claudeJsonBytes = 20_000_000, workspace, globalStorage }) {
  const ours = { command: program, args: ["mcp"] };
  const files = [
    [join(home, ".claude.json"), claudeJson(claudeJsonBytes, program)],
    [
      join(home, ".config", "Claude", "claude_desktop_config.json"),
      JSON.stringify({ mcpServers: { ...otherServers, quillvane: ours }, globalShortcut: "Ctrl+Space" }, null, 2),
    ],
    [join(home, ".cursor", "mcp.json"), json({ ...otherServers, quillvane: ours })],
    [
      join(home, ".codex", "config.toml"),
      'model = "o4-mini"\napproval_policy = "on-request"\n\n[mcp_servers.github]\ncommand = "npx"\n' +
        'args = ["-y", "@modelcontextprotocol/server-github"]\n\n' +
        `[mcp_servers.quillvane]\ncommand = ${JSON.stringify(program)}\nargs = ["mcp"]\n`,
    ],
    [
      join(home, ".gemini", "settings.json"),
      JSON.stringify({ theme: "GitHub", selectedAuthType: "oauth-personal", mcpServers: { quillvane: ours } }, null, 2),
    ],
    [join(home, ".codeium", "windsurf", "mcp_config.json"), json({ quillvane: ours })],
    [join(home, ".cline", "data", "settings", "cline_mcp_settings.json"), json({ quillvane: ours })],
    [join(home, ".lmstudio", "mcp.json"), json({ quillvane: ours })],
  ];
  if (workspace !== undefined) {
    const bare = { command: "quillvane", args: ["mcp"] };
    files.push([join(workspace, ".cursor", "mcp.json"), json({ quillvane: bare })]);
    files.push([
      join(workspace, ".vscode", "mcp.json"),
      JSON.stringify({ servers: { quillvane: { type: "stdio", ...bare } } }, null, 2),
    ]);
  }
  if (globalStorage !== undefined) {
    const cline = join(globalStorage, "saoudrizwan.claude-dev", "settings", "cline_mcp_settings.json");
    files.push([cline, json({ quillvane: ours })]);
  }
  // Claude Code counts as installed when its folder is there.
  mkdirSync(join(home, ".claude"), { recursive: true });
  for (const [file, text] of files) {
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(file, text);
  }
  return files.map(([file]) => file);
}
