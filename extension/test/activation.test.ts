import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import {
  afterActivation,
  extensionRoot,
  fake,
  freshEditor,
  messages,
  openWorkspace,
  StandInCall,
  tempDir,
  useStandIn,
  waitFor,
} from "./support/editor";

interface Context {
  subscriptions: { dispose(): unknown }[];
  extensionUri: fake.Uri;
  globalStorageUri: fake.Uri;
  globalState: fake.Memento;
}

interface Extension {
  activate(context: Context): void;
  deactivate(): void;
}

// The compiled sources and the bundle the editor loads behave alike.
const builds: [string, () => Extension][] = [
  ["sources", () => require("../src/extension") as Extension],
  ["bundle", () => require(path.join(extensionRoot, "out", "extension.js")) as Extension],
];

const commandIds = [
  "quillvane.quickMenu",
  "quillvane.sliceActiveFile",
  "quillvane.copySlicedContext",
  "quillvane.hardwareHealth",
  "quillvane.repairIssue",
  "quillvane.configureMCP",
  "quillvane.removeMCPRegistration",
  "quillvane.launchProxy",
  "quillvane.installBackend",
  "quillvane.locateBackend",
];

// The context the editor gives: its storage folder per extension lies in a
// folder shared by all extensions.
function context(): Context {
  return {
    subscriptions: [],
    extensionUri: fake.Uri.file(extensionRoot),
    globalStorageUri: fake.Uri.file(path.join(tempDir("storage"), "wrenfold.quillvane-ai")),
    globalState: new fake.Memento(),
  };
}

// Activates in a clean editor with an empty home folder, on a machine with
// the backend program (the stand-in, whose MCP server answers at once) set up.
async function activate(extension: Extension): Promise<() => StandInCall[]> {
  freshEditor();
  const calls = useStandIn("mcp-handshake");
  extension.activate(context());
  await afterActivation();
  return calls;
}

for (const [build, load] of builds) {
  test(`${build}: activate creates the channel, the status-bar entry, ten commands and the view`, async () => {
    const extension = load();
    const home = freshEditor();
    useStandIn("mcp-handshake");
    fs.mkdirSync(path.join(home, ".cursor"));
    const given = context();
    extension.activate(given);

    const [output] = fake.recorded.channels;
    assert.strictEqual(output.name, "QuillVane");
    // The quiet registration pass runs once activate has returned.
    assert.deepStrictEqual(output.lines, ["[QuillVane] In-Memory AST Slicer & SWE Agent Activated."]);
    assert.ok(!fs.existsSync(path.join(home, ".cursor", "mcp.json")));
    await waitFor("the registration pass", () => output.lines.length === 2);
    assert.deepStrictEqual(output.lines, [
      "[QuillVane] In-Memory AST Slicer & SWE Agent Activated.",
      `[QuillVane] Auto-registered MCP server in: ${path.join(home, ".cursor", "mcp.json")}`,
    ]);
    assert.ok(fs.existsSync(path.join(home, ".cursor", "mcp.json")));
    assert.deepStrictEqual(fake.recorded.notifications, []);

    const [item] = fake.recorded.statusBarItems;
    assert.deepStrictEqual(
      [item.alignment, item.priority, item.text, item.tooltip, item.command, item.backgroundColor, item.visible],
      [
        fake.StatusBarAlignment.Left,
        100,
        "$(circuit-board) QuillVane",
        "QuillVane: In-Memory AST Context Slicer (<1,200 Tokens)",
        "quillvane.quickMenu",
        undefined,
        true,
      ],
    );
    assert.deepStrictEqual([...fake.recorded.commands.keys()], commandIds);
    assert.deepStrictEqual([...fake.recorded.providers.keys()], ["quillvane.controlCenter"]);
    // Everything registered goes to the subscriptions, so the editor disposes it.
    assert.deepStrictEqual(given.subscriptions, fake.recorded.disposables);
    assert.strictEqual(given.subscriptions.length, 14);

    extension.deactivate();
    assert.strictEqual(item.disposed, true);
  });

  test(`${build}: commands yield their handler's result`, async () => {
    const calls = await activate(load());
    const root = tempDir("ws");
    openWorkspace(root);
    const sliced = await fake.commands.executeCommand("quillvane.copySlicedContext");
    assert.match(sliced as string, /Final Sliced Prompt Tokens: 842/);
    assert.strictEqual(fake.recorded.clipboard, sliced);
    assert.strictEqual(await fake.commands.executeCommand("quillvane.hardwareHealth"), undefined);
    await waitFor("the hardware report", () => messages().some((m) => m.startsWith("QuillVane Hardware Status: ")));
    assert.deepStrictEqual(
      calls().map((c) => c.argv[0]),
      ["slice", "info"],
    );
    assert.strictEqual(await fake.commands.executeCommand("quillvane.configureMCP"), undefined);
    assert.ok(messages().includes("QuillVane MCP is already configured in all active AI environments."));
  });

  test(`${build}: the quick menu lists seven actions and runs the one picked`, async () => {
    const extension = load();
    const labels = [
      "$(graph) Slice Context for Active File",
      "$(clippy) Copy Sliced Context to Clipboard",
      "$(tools) Autonomous Repair with Local Ollama",
      "$(dashboard) Check Hardware Health & VRAM",
      "$(plug) Auto-Configure Claude Desktop & Cursor MCP",
      "$(trash) Remove MCP Registration",
      "$(server) Launch Transparent AI Proxy (Port 8000)",
    ];
    const effects: [string, (calls: () => { argv: string[] }[]) => boolean][] = [
      [
        labels[0],
        (calls) =>
          calls()[0]?.argv[0] === "slice" &&
          fake.recorded.clipboard === undefined &&
          messages().some((m) => m.startsWith("QuillVane Sliced Context: ")),
      ],
      [labels[1], (calls) => calls()[0]?.argv[0] === "slice" && fake.recorded.clipboard !== undefined],
      [labels[2], () => fake.recorded.inputBoxes.length === 1],
      [
        labels[3],
        (calls) =>
          calls()[0]?.argv[0] === "info" && messages().some((m) => m.startsWith("QuillVane Hardware Status: ")),
      ],
      [labels[4], () => messages().includes("QuillVane MCP is already configured in all active AI environments.")],
      [labels[5], () => messages().includes("QuillVane has no MCP registration of its own to remove.")],
      [labels[6], () => fake.recorded.terminals[0]?.name === "QuillVane Proxy"],
    ];
    for (const [label, happened] of effects) {
      const calls = await activate(extension);
      openWorkspace(tempDir("ws"));
      fake.answers.quickPick = (items) => items.find((item) => item.label === label);
      await fake.commands.executeCommand("quillvane.quickMenu");
      await waitFor(`the effect of ${label}`, () => happened(calls));
    }

    const calls = await activate(extension);
    assert.strictEqual(await fake.commands.executeCommand("quillvane.quickMenu"), undefined);
    const [pick] = fake.recorded.quickPicks;
    assert.deepStrictEqual(pick.options, { placeHolder: "Select a QuillVane Action" });
    assert.deepStrictEqual(pick.items, [
      {
        label: labels[0],
        description: "Extract sub-1,200 token CPG reachability closure",
        detail: "Runs in-memory Tree-sitter graph knapsack slicing on active file",
      },
      {
        label: labels[1],
        description: "Packs sub-1,200 token prompt ready for Cursor/Claude/Copilot",
        detail: "Instant copy without full file bloat",
      },
      {
        label: labels[2],
        description: "Zero-cloud bug repair using edge model (Qwen2.5-Coder)",
        detail: "Solves issue and displays unified diff patch",
      },
      {
        label: labels[3],
        description: "Inspect RTX 3050 Laptop GPU / VRAM and /dev/shm tmpfs",
        detail: "Validates edge hardware headroom before running models",
      },
      {
        label: labels[4],
        description: "Zero-click integration into local AI environments",
        detail: "Automatically writes quillvane definitions into Claude Desktop & Cursor",
      },
      {
        label: labels[5],
        description: "Take back the MCP entries QuillVane wrote",
        detail: "Removes only the entries still exactly as QuillVane wrote them",
      },
      {
        label: labels[6],
        description: "Auto-slice prompts for Cursor, Continue.dev, and Ollama",
        detail: "Zero-touch OpenAI-compatible gateway (cuts prompt tokens by 97.1%)",
      },
    ]);
    // Dismissed: nothing happens. The menu has completed, and every action
    // leaves a trace before its first wait (a log line, a progress, an input
    // box, a terminal or a message), so there is nothing left to wait for.
    assert.deepStrictEqual(
      [
        fake.recorded.notifications,
        fake.recorded.terminals,
        fake.recorded.inputBoxes,
        fake.recorded.progress,
        fake.recorded.channels[0].lines,
        calls(),
      ],
      [[], [], [], [], ["[QuillVane] In-Memory AST Slicer & SWE Agent Activated."], []],
    );
  });

  test(`${build}: with quillvane.autoRegisterMCP off, activation writes nothing; the command still does`, async () => {
    const extension = load();
    const home = freshEditor();
    useStandIn("mcp-handshake");
    fs.mkdirSync(path.join(home, ".cursor"));
    fake.settings.user["quillvane.autoRegisterMCP"] = false;
    extension.activate(context());
    await afterActivation();
    assert.deepStrictEqual(fake.recorded.channels[0].lines, [
      "[QuillVane] In-Memory AST Slicer & SWE Agent Activated.",
    ]);
    assert.deepStrictEqual(fs.readdirSync(path.join(home, ".cursor")), []);

    await fake.commands.executeCommand("quillvane.configureMCP");
    assert.ok(fs.existsSync(path.join(home, ".cursor", "mcp.json")));
  });
}
