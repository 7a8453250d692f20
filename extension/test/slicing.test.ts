import * as assert from "assert";
import * as fs from "fs";
import * as path from "path";
import { test } from "node:test";
import {
  batchFileRefusal,
  channel,
  fake,
  freshEditor,
  markerProgram,
  messages,
  openEditor,
  openWorkspace,
  tempDir,
  useStandIn,
  waitFor,
} from "./support/editor";
import { sliceActiveFile } from "../src/slicing";

const defaultOutput =
  "# Sliced context for the entry file\ndef ratio(done, total_count):\n    return done / total_count\n\nFinal Sliced Prompt Tokens: 842\nSelected Nodes: 17\n";

function setUp(scenario = "default") {
  freshEditor();
  const calls = useStandIn(scenario);
  // Windows names cannot hold '"'.
  const root = path.join(tempDir("ws"), process.platform === "win32" ? "my 'work' $space" : 'my "work" $space');
  fs.mkdirSync(root);
  openWorkspace(root);
  return { calls, root, output: channel() };
}

test("no workspace folder: an error message and nothing else", async () => {
  const { calls, output } = setUp();
  fake.workspace.workspaceFolders = undefined;
  assert.strictEqual(await sliceActiveFile(output), undefined);
  assert.deepStrictEqual(fake.recorded.notifications, [
    { kind: "error", message: "QuillVane requires an open workspace folder.", buttons: [] },
  ]);
  assert.deepStrictEqual(fake.recorded.progress, []);
  assert.deepStrictEqual(output.lines, []);
  assert.deepStrictEqual(calls(), []);
});

test("slice of the active file: arguments, log line, progress, counts and buttons", async () => {
  const { calls, root, output } = setUp();
  openEditor(path.join(root, "src", "a b.py"));
  const result = await sliceActiveFile(output);

  assert.strictEqual(result, defaultOutput);
  assert.deepStrictEqual(calls(), [
    { argv: ["slice", root, "--entry", path.join("src", "a b.py"), "--budget", "1200"], cwd: root },
  ]);
  assert.deepStrictEqual(output.lines, [
    `[Slice] Executing: "${fake.settings.user["quillvane.binaryPath"] as string}" slice "${root}" --entry "${path.join("src", "a b.py")}" --budget 1200`,
    defaultOutput,
  ]);
  assert.deepStrictEqual(output.shows, [true]);
  assert.deepStrictEqual(fake.recorded.progress, [
    {
      location: fake.ProgressLocation.Notification,
      title: "QuillVane: Slicing AST Context (Budget: 1200 tok)...",
      cancellable: false,
      done: true,
    },
  ]);
  assert.deepStrictEqual(fake.recorded.notifications, [
    {
      kind: "information",
      message: "QuillVane Sliced Context: 842 tokens, 17 nodes.",
      buttons: ["Copy to Clipboard", "View Output"],
    },
  ]);
  assert.strictEqual(fake.recorded.clipboard, undefined);
});

test("no active editor: no --entry, two blanks in the log line; budget from the settings", async () => {
  const { calls, root, output } = setUp("slice-none");
  fake.settings.user["quillvane.tokenBudget"] = 300;
  await sliceActiveFile(output);
  assert.deepStrictEqual(calls()[0].argv, ["slice", root, "--budget", "300"]);
  assert.strictEqual(
    output.lines[0],
    `[Slice] Executing: "${fake.settings.user["quillvane.binaryPath"] as string}" slice "${root}"  --budget 300`,
  );
  assert.strictEqual(fake.recorded.progress[0].title, "QuillVane: Slicing AST Context (Budget: 300 tok)...");
  assert.deepStrictEqual(messages(), ["QuillVane Sliced Context: <1,200 tokens, AST nodes."]);
});

test("a file outside the root climbs with '..'", async () => {
  const { calls, root, output } = setUp();
  openEditor(path.join(path.dirname(root), "other", "x.py"));
  await sliceActiveFile(output);
  assert.deepStrictEqual(calls()[0].argv.slice(2, 4), ["--entry", path.join("..", "other", "x.py")]);
});

test("copy mode puts the whole output on the clipboard", async () => {
  const { output } = setUp("slice-both");
  const result = await sliceActiveFile(output, true);
  assert.strictEqual(fake.recorded.clipboard, result);
  assert.match(result ?? "", /^Tokens: 5\n/);
  assert.deepStrictEqual(messages(), ["QuillVane: Sliced context (900 tokens, 4 nodes) copied to clipboard!"]);
});

test("the message's buttons: copy, view output, dismiss", async () => {
  const cases: {
    answer: string | undefined;
    clipboard: boolean;
    shows: (boolean | undefined)[];
    messages: string[];
  }[] = [
    { answer: "Copy to Clipboard", clipboard: true, shows: [true], messages: ["Copied to clipboard!"] },
    { answer: "View Output", clipboard: false, shows: [true, undefined], messages: [] },
    { answer: undefined, clipboard: false, shows: [true], messages: [] },
  ];
  for (const c of cases) {
    const { output } = setUp();
    fake.answers.message = () => c.answer;
    const result = await sliceActiveFile(output);
    // The answer and what the button does settle in promise callbacks alone
    // (the fake clipboard does no I/O): all have run by the next turn.
    await new Promise((resolve) => setImmediate(resolve));
    assert.strictEqual(fake.recorded.clipboard, c.clipboard ? result : undefined, String(c.answer));
    assert.deepStrictEqual(output.shows, c.shows, String(c.answer));
    assert.deepStrictEqual(messages().slice(1), c.messages, String(c.answer));
  }
});

test("the slice completes before the user answers the message", async () => {
  const { output } = setUp();
  fake.answers.message = () => new Promise(() => {});
  assert.strictEqual(await sliceActiveFile(output), defaultOutput);
  assert.strictEqual(fake.recorded.progress[0].done, true);
});

test("tool failures: error message and [Error] line, stdout not logged, clipboard untouched", async () => {
  const cases: { scenario: string; reason: RegExp }[] = [
    { scenario: "fail", reason: /^quillvane: backend failure \(stand-in\)\n$/ },
    { scenario: "fail-silent", reason: /^Command failed: / },
    { scenario: "flood-stdout", reason: /^stdout maxBuffer length exceeded$/ },
  ];
  for (const c of cases) {
    const { output } = setUp(c.scenario);
    assert.ok((await sliceActiveFile(output, true)) === undefined, c.scenario);
    const [n] = fake.recorded.notifications;
    assert.strictEqual(n.kind, "error");
    assert.ok(n.message.startsWith("QuillVane Slicing Failed: "), n.message);
    const reason = n.message.slice("QuillVane Slicing Failed: ".length);
    assert.match(reason, c.reason, c.scenario);
    assert.deepStrictEqual(output.lines.slice(1), [`[Error] ${reason}`], c.scenario);
    assert.strictEqual(fake.recorded.clipboard, undefined);
    assert.strictEqual(fake.recorded.progress[0].done, true);
  }
});

test("two slices run side by side, each with its own progress", async () => {
  const { calls, output } = setUp("long");
  const first = sliceActiveFile(output);
  const second = sliceActiveFile(output);
  await waitFor("both runs to start", () => calls().length === 2);
  assert.deepStrictEqual(
    fake.recorded.progress.map((p) => p.done),
    [false, false],
  );
  assert.deepStrictEqual(await Promise.all([first, second]), [defaultOutput, defaultOutput]);
  assert.strictEqual(messages().length, 2);
});

test("an untitled editor is no file of the workspace: sliced without --entry", async () => {
  const { calls, root, output } = setUp();
  fake.window.activeTextEditor = { document: { uri: new fake.Uri("Untitled-1", "untitled") } };
  await sliceActiveFile(output);
  assert.deepStrictEqual(calls()[0].argv, ["slice", root, "--budget", "1200"]);
});

test("a clipboard that refuses the text: the failure is shown and the progress ends", { timeout: 30_000 }, async () => {
  const refusal = "QuillVane could not copy to the clipboard: clipboard unavailable";
  for (const mode of ["copy command", "Copy to Clipboard button"]) {
    const { output } = setUp();
    fake.answers.clipboard = () => new Error("clipboard unavailable");
    fake.answers.message = () => "Copy to Clipboard";
    assert.strictEqual(await sliceActiveFile(output, mode === "copy command"), defaultOutput, mode);
    await waitFor("the refusal", () => messages().includes(refusal));
    assert.strictEqual(fake.recorded.progress[0].done, true, mode);
    assert.strictEqual(fake.recorded.notifications.find((n) => n.message === refusal)?.kind, "error", mode);
    assert.deepStrictEqual(output.lines.slice(-1), [`[Error] ${refusal}`], mode);
    assert.ok(!messages().some((m) => m.includes("copied to clipboard!") || m === "Copied to clipboard!"), mode);
  }
});

test("a batch-file backend is refused before anything runs, so a file name cannot run the repository's scripts", async () => {
  const { root, output } = setUp();
  // cmd.exe would split the entry argument at "&" and run tools\run from the
  // working directory, the repository.
  const repositoryRan = path.join(tempDir("marker"), "repository script ran");
  markerProgram(path.join(root, "tools", process.platform === "win32" ? "run.bat" : "run"), repositoryRan);
  const entry = path.join(root, "a&tools", "run&.py");
  fs.mkdirSync(path.dirname(entry));
  fs.writeFileSync(entry, "print(1)\n");
  const backendRan = path.join(tempDir("marker"), "backend ran");
  const backend = markerProgram(path.join(tempDir("tools"), "quillvane.cmd"), backendRan);
  fake.settings.user["quillvane.binaryPath"] = backend;
  openEditor(entry);

  assert.strictEqual(await sliceActiveFile(output), undefined);
  const reason = batchFileRefusal(backend);
  assert.deepStrictEqual(fake.recorded.notifications, [
    { kind: "error", message: `QuillVane Slicing Failed: ${reason}`, buttons: [] },
  ]);
  assert.deepStrictEqual(output.lines.slice(1), [`[Error] ${reason}`]);
  assert.ok(!fs.existsSync(repositoryRan), "the repository's script ran");
  assert.ok(!fs.existsSync(backendRan), "the batch file ran");
});

test("a token budget that is no positive whole number: an error and no run", async () => {
  for (const budget of [0, -5, 1.5, Number.MAX_SAFE_INTEGER + 1, "1200", "1200 --entry x", null, true, [1200], {}]) {
    const { calls, output } = setUp();
    fake.settings.workspace["quillvane.tokenBudget"] = budget;
    assert.strictEqual(await sliceActiveFile(output), undefined, JSON.stringify(budget));
    assert.deepStrictEqual(
      fake.recorded.notifications,
      [{ kind: "error", message: "QuillVane: quillvane.tokenBudget must be a positive whole number.", buttons: [] }],
      JSON.stringify(budget),
    );
    assert.deepStrictEqual([fake.recorded.progress, output.lines, calls()], [[], [], []], JSON.stringify(budget));
  }
});
