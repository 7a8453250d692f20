import * as assert from "assert";
import * as path from "path";
import { test } from "node:test";
import { mcpCandidates } from "../src/mcp/core/candidates";

// The clients after Claude Desktop and Cursor, where their variables do not
// say otherwise: all in the home folder.
const homeClients = (home: string, p: path.PlatformPath = path.posix) => [
  p.join(home, ".claude.json"),
  p.join(home, ".codex", "config.toml"),
  p.join(home, ".gemini", "settings.json"),
  p.join(home, ".codeium", "windsurf", "mcp_config.json"),
  p.join(home, ".cline", "data", "settings", "cline_mcp_settings.json"),
  p.join(home, ".lmstudio", "mcp.json"),
];
const windowsHome = homeClients("C:\\Users\\ana", path.win32);

test("candidate files per system, joined in that system's path flavour", () => {
  const cases: {
    name: string;
    platform: NodeJS.Platform;
    env: Record<string, string>;
    root?: string;
    packages?: string[];
    want: string[];
  }[] = [
    {
      name: "Windows",
      platform: "win32",
      env: { USERPROFILE: "C:\\Users\\ana", APPDATA: "C:\\Users\\ana\\AppData\\Roaming" },
      root: "D:\\src\\app",
      want: [
        "C:\\Users\\ana\\AppData\\Roaming\\Claude\\claude_desktop_config.json",
        "C:\\Users\\ana\\.cursor\\mcp.json",
        "D:\\src\\app\\.cursor\\mcp.json",
        "D:\\src\\app\\.vscode\\mcp.json",
        ...windowsHome,
      ],
    },
    {
      name: "Windows with packaged Claude Desktop: the classic file, then each Claude package's by name",
      platform: "win32",
      env: {
        USERPROFILE: "C:\\Users\\ana",
        APPDATA: "C:\\Users\\ana\\AppData\\Roaming",
        LOCALAPPDATA: "C:\\Users\\ana\\AppData\\Local",
      },
      packages: ["Microsoft.WindowsTerminal_8wekyb3d8bbwe", "Claude_zz", "Claude_pzs8sxrjxfjjc", "ClaudeHelper_x"],
      want: [
        "C:\\Users\\ana\\AppData\\Roaming\\Claude\\claude_desktop_config.json",
        "C:\\Users\\ana\\AppData\\Local\\Packages\\Claude_pzs8sxrjxfjjc\\LocalCache\\Roaming\\Claude\\claude_desktop_config.json",
        "C:\\Users\\ana\\AppData\\Local\\Packages\\Claude_zz\\LocalCache\\Roaming\\Claude\\claude_desktop_config.json",
        "C:\\Users\\ana\\.cursor\\mcp.json",
        ...windowsHome,
      ],
    },
    {
      name: "Windows with LOCALAPPDATA empty: only the classic file",
      platform: "win32",
      env: { USERPROFILE: "C:\\Users\\ana", APPDATA: "C:\\Users\\ana\\AppData\\Roaming", LOCALAPPDATA: "" },
      packages: ["Claude_pzs8sxrjxfjjc"],
      want: [
        "C:\\Users\\ana\\AppData\\Roaming\\Claude\\claude_desktop_config.json",
        "C:\\Users\\ana\\.cursor\\mcp.json",
        ...windowsHome,
      ],
    },
    {
      name: "Windows without APPDATA, with a Claude package",
      platform: "win32",
      env: { USERPROFILE: "C:\\Users\\ana", LOCALAPPDATA: "C:\\Users\\ana\\AppData\\Local" },
      packages: ["Claude_pzs8sxrjxfjjc"],
      want: [
        "C:\\Users\\ana\\AppData\\Local\\Packages\\Claude_pzs8sxrjxfjjc\\LocalCache\\Roaming\\Claude\\claude_desktop_config.json",
        "C:\\Users\\ana\\.cursor\\mcp.json",
        ...windowsHome,
      ],
    },
    {
      name: "Windows without APPDATA",
      platform: "win32",
      env: { USERPROFILE: "C:\\Users\\ana" },
      want: ["C:\\Users\\ana\\.cursor\\mcp.json", ...windowsHome],
    },
    {
      name: "macOS",
      platform: "darwin",
      env: { HOME: "/Users/ana", LOCALAPPDATA: "/Users/ana/Local" },
      packages: ["Claude_pzs8sxrjxfjjc"],
      root: "/Users/ana/src/app",
      want: [
        "/Users/ana/Library/Application Support/Claude/claude_desktop_config.json",
        "/Users/ana/.cursor/mcp.json",
        "/Users/ana/src/app/.cursor/mcp.json",
        "/Users/ana/src/app/.vscode/mcp.json",
        ...homeClients("/Users/ana"),
      ],
    },
    {
      name: "Linux, HOME empty, USERPROFILE set",
      platform: "linux",
      env: { HOME: "", USERPROFILE: "/home/ana" },
      want: [
        "/home/ana/.config/Claude/claude_desktop_config.json",
        "/home/ana/.cursor/mcp.json",
        ...homeClients("/home/ana"),
      ],
    },
    // Without a home, no candidate may land below the host's working directory.
    {
      name: "Linux without a home",
      platform: "linux",
      env: {},
      root: "/srv/app",
      want: ["/srv/app/.cursor/mcp.json", "/srv/app/.vscode/mcp.json"],
    },
    { name: "macOS without a home", platform: "darwin", env: { HOME: "" }, want: [] },
    {
      name: "Windows without a home",
      platform: "win32",
      env: { APPDATA: "C:\\Windows\\system32\\config\\systemprofile\\AppData\\Roaming" },
      want: ["C:\\Windows\\system32\\config\\systemprofile\\AppData\\Roaming\\Claude\\claude_desktop_config.json"],
    },
  ];
  for (const c of cases) {
    const program =
      c.platform === "win32"
        ? "C:\\Users\\ana\\AppData\\Roaming\\Python\\Python312\\Scripts\\quillvane.exe"
        : "/home/ana/.local/bin/quillvane";
    const candidates = mcpCandidates({
      platform: c.platform,
      env: c.env,
      workspaceRoot: c.root,
      packages: c.packages ?? [],
      program,
    });
    assert.deepStrictEqual(
      candidates.map((candidate) => candidate.path),
      c.want,
      c.name,
    );
    // Only the workspace's own files are held to the workspace.
    const inWorkspace = (p: string) => c.root !== undefined && p.startsWith(c.root);
    assert.deepStrictEqual(
      candidates.map((candidate) => candidate.within),
      c.want.map((p) => (inWorkspace(p) ? c.root : undefined)),
      c.name,
    );
    // The user's files name the program by its path; the workspace's, which
    // travel with the repository to other machines, by its bare name.
    assert.deepStrictEqual(
      candidates.map((candidate) => candidate.entry.command),
      c.want.map((p) => (inWorkspace(p) ? "quillvane" : program)),
      c.name,
    );
  }
});

test("each client's folder, format, servers key and entry; the variables that move Claude Code and Codex", () => {
  const program = "/home/ana/.local/bin/quillvane";
  const stdio = { command: program, args: ["mcp"] };
  const typed = { type: "stdio", ...stdio };
  // Where the two variables put Claude Code's and Codex's files.
  const moved = [
    { path: "/cfg/claude/.claude.json", folder: "/cfg/claude", format: "json", serversKey: "mcpServers", entry: typed },
    { path: "/cfg/codex/config.toml", folder: "/cfg/codex", format: "toml", serversKey: "mcp_servers", entry: stdio },
  ];
  const cases: {
    name: string;
    env: Record<string, string>;
    globalStorage?: string;
    want: { path: string; folder: string; format: string; serversKey: string; entry: object }[];
  }[] = [
    {
      name: "defaults, with the editor's storage beside Cline's",
      env: { HOME: "/home/ana" },
      globalStorage: "/home/ana/.config/Code/User/globalStorage/wrenfold.quillvane-ai",
      want: [
        ["/home/ana/.config/Claude/claude_desktop_config.json", "/home/ana/.config/Claude", "mcpServers", stdio],
        ["/home/ana/.cursor/mcp.json", "/home/ana/.cursor", "mcpServers", stdio],
        ["/home/ana/.claude.json", "/home/ana/.claude", "mcpServers", typed],
        ["/home/ana/.codex/config.toml", "/home/ana/.codex", "mcp_servers", stdio],
        ["/home/ana/.gemini/settings.json", "/home/ana/.gemini", "mcpServers", stdio],
        ["/home/ana/.codeium/windsurf/mcp_config.json", "/home/ana/.codeium/windsurf", "mcpServers", stdio],
        [
          "/home/ana/.cline/data/settings/cline_mcp_settings.json",
          "/home/ana/.cline/data/settings",
          "mcpServers",
          stdio,
        ],
        [
          "/home/ana/.config/Code/User/globalStorage/saoudrizwan.claude-dev/settings/cline_mcp_settings.json",
          "/home/ana/.config/Code/User/globalStorage/saoudrizwan.claude-dev/settings",
          "mcpServers",
          stdio,
        ],
        ["/home/ana/.lmstudio/mcp.json", "/home/ana/.lmstudio", "mcpServers", stdio],
      ].map(([p, folder, serversKey, entry]) => ({
        path: p as string,
        folder: folder as string,
        format: serversKey === "mcp_servers" ? "toml" : "json",
        serversKey: serversKey as string,
        entry: entry as object,
      })),
    },
    {
      name: "CLAUDE_CONFIG_DIR and CODEX_HOME set",
      env: { HOME: "/home/ana", CLAUDE_CONFIG_DIR: "/cfg/claude", CODEX_HOME: "/cfg/codex" },
      want: moved,
    },
    {
      name: "CLAUDE_CONFIG_DIR and CODEX_HOME without a home",
      env: { CLAUDE_CONFIG_DIR: "/cfg/claude", CODEX_HOME: "/cfg/codex" },
      want: moved,
    },
  ];
  for (const c of cases) {
    const candidates = mcpCandidates({
      platform: "linux",
      env: c.env,
      workspaceRoot: undefined,
      packages: [],
      globalStorage: c.globalStorage,
      program,
    }).map(({ path: p, folder, format, serversKey, entry }) => ({ path: p, folder, format, serversKey, entry }));
    const moved = c.want.map((w) => w.path);
    assert.deepStrictEqual(
      c.name.startsWith("defaults") ? candidates : candidates.filter((x) => moved.includes(x.path)),
      c.want,
      c.name,
    );
    if (!c.name.startsWith("defaults")) {
      assert.ok(!candidates.some((x) => x.path.endsWith(".claude.json") && !moved.includes(x.path)), c.name);
      assert.ok(!candidates.some((x) => x.path.endsWith("config.toml") && !moved.includes(x.path)), c.name);
    }
  }
});

test("each candidate carries its client's name; every packaged Claude Desktop is the Store's", () => {
  const names = (platform: NodeJS.Platform, env: Record<string, string>, packages: string[] = []) =>
    mcpCandidates({
      platform,
      env,
      workspaceRoot: platform === "win32" ? "D:\\src\\app" : "/srv/app",
      packages,
      globalStorage:
        platform === "win32"
          ? "C:\\Users\\ana\\AppData\\Roaming\\Code\\User\\globalStorage\\wrenfold.quillvane-ai"
          : "/home/ana/.config/Code/User/globalStorage/wrenfold.quillvane-ai",
      program: "quillvane",
    }).map((c) => c.name);
  const rest = [
    "Cursor",
    "Cursor (workspace)",
    "VS Code (workspace)",
    "Claude Code",
    "Codex",
    "Gemini CLI",
    "Windsurf",
    "Cline",
    "Cline (extension)",
    "LM Studio",
  ];
  assert.deepStrictEqual(names("linux", { HOME: "/home/ana" }), ["Claude Desktop", ...rest]);
  assert.deepStrictEqual(names("darwin", { HOME: "/Users/ana" }), ["Claude Desktop", ...rest]);
  assert.deepStrictEqual(
    names(
      "win32",
      {
        USERPROFILE: "C:\\Users\\ana",
        APPDATA: "C:\\Users\\ana\\AppData\\Roaming",
        LOCALAPPDATA: "C:\\Users\\ana\\AppData\\Local",
      },
      ["Claude_pzs8sxrjxfjjc", "Claude_zz"],
    ),
    ["Claude Desktop", "Claude Desktop (Store)", "Claude Desktop (Store)", ...rest],
  );
});
