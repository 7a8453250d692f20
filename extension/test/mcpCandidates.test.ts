import * as assert from "assert";
import { test } from "node:test";
import { mcpCandidates } from "../src/core/mcpCandidates";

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
      ],
    },
    {
      name: "Windows without APPDATA",
      platform: "win32",
      env: { USERPROFILE: "C:\\Users\\ana" },
      want: ["C:\\Users\\ana\\.cursor\\mcp.json"],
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
      ],
    },
    {
      name: "Linux, HOME empty, USERPROFILE set",
      platform: "linux",
      env: { HOME: "", USERPROFILE: "/home/ana" },
      want: ["/home/ana/.config/Claude/claude_desktop_config.json", "/home/ana/.cursor/mcp.json"],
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
    const candidates = mcpCandidates({
      platform: c.platform,
      env: c.env,
      workspaceRoot: c.root,
      packages: c.packages ?? [],
    });
    assert.deepStrictEqual(
      candidates.map((candidate) => candidate.path),
      c.want,
      c.name,
    );
    // Only the workspace's own files are held to the workspace.
    assert.deepStrictEqual(
      candidates.map((candidate) => candidate.within),
      c.want.map((p) => (c.root !== undefined && p.startsWith(c.root) ? c.root : undefined)),
      c.name,
    );
  }
});
