import * as assert from "assert";
import { test } from "node:test";
import { channel, fake, freshEditor, messages, openWorkspace, tempDir, useStandIn, waitFor } from "./support/editor";
import { repairIssue } from "../src/repair";

const patch =
  "--- a/src/calc.py\n+++ b/src/calc.py\n@@ -1,2 +1,2 @@\n def ratio(done, total_count):\n-    return done / total_count\n+    return done / total_count if total_count else 0.0\n";

function setUp(scenario = "default") {
  freshEditor();
  const calls = useStandIn(scenario);
  const root = tempDir("ws");
  openWorkspace(root);
  return { calls, root, output: channel() };
}

// Past the runner's 1 MiB default and at most the repair's own 10 MiB cap.
const capturedUpToCap = (line: string) =>
  /^x+$/.test(line) && line.length > 1024 * 1024 && line.length <= 10 * 1024 * 1024;

const finished = () => fake.recorded.progress.length === 1 && fake.recorded.progress[0].done;

test("no workspace: its own message, no input box", async () => {
  const { output } = setUp();
  fake.workspace.workspaceFolders = undefined;
  await repairIssue(output);
  assert.deepStrictEqual(fake.recorded.notifications, [
    { kind: "error", message: "QuillVane requires an open workspace.", buttons: [] },
  ]);
  assert.deepStrictEqual(fake.recorded.inputBoxes, []);
});

test("a dismissed or empty description does nothing", async () => {
  for (const answer of [undefined, ""]) {
    const { calls, output } = setUp();
    fake.answers.inputBox = () => answer;
    await repairIssue(output);
    assert.deepStrictEqual(fake.recorded.inputBoxes, [
      {
        prompt: "Describe the bug or task to fix autonomously with local Ollama:",
        placeHolder: "e.g. Fix ZeroDivisionError in calculation function when total_count is 0",
      },
    ]);
    assert.deepStrictEqual(
      [fake.recorded.progress, fake.recorded.notifications, output.lines, calls()],
      [[], [], [], []],
    );
  }
});

test("repair: the issue reaches the tool as one argument; the patch opens beside the editor", async () => {
  const { calls, root, output } = setUp();
  const issue = `Fix "ratio" when total_count is 0; don't touch $HOME`;
  fake.answers.inputBox = () => issue;
  fake.settings.user["quillvane.ollamaModel"] = "llama3:8b";
  fake.settings.user["quillvane.tokenBudget"] = 900;
  await repairIssue(output);
  await waitFor("the repair to finish", finished);

  const tool = fake.settings.user["quillvane.binaryPath"] as string;
  assert.deepStrictEqual(calls(), [
    {
      argv: ["repair", root, "--issue", issue, "--provider", "ollama", "--model", "llama3:8b", "--budget", "900"],
      cwd: root,
    },
  ]);
  assert.deepStrictEqual(output.lines, [
    `[Repair] "${tool}" repair "${root}" --issue "Fix \\"ratio\\" when total_count is 0; don't touch $HOME" --provider ollama --model "llama3:8b" --budget 900`,
    "Sliced 3 files within the budget; prompting the model.\n" + patch,
  ]);
  assert.deepStrictEqual(output.shows, [true]);
  assert.strictEqual(fake.recorded.progress[0].title, "QuillVane: Slicing repository and prompting llama3:8b...");
  assert.strictEqual(fake.recorded.progress[0].cancellable, false);
  assert.deepStrictEqual(
    fake.recorded.documents.map((d) => [d.content, d.language]),
    [[patch, "diff"]],
  );
  assert.deepStrictEqual(fake.recorded.shownDocuments, [
    { document: fake.recorded.documents[0], options: { preview: true, viewColumn: fake.ViewColumn.Beside } },
  ]);
  assert.deepStrictEqual(messages(), ["QuillVane: Patch generated successfully with sub-1,200 token context!"]);
});

test("repair outcomes without a patch document", async () => {
  const cases: {
    scenario: string;
    document?: string;
    message: { kind: string; message: RegExp };
    logged: (line: string) => boolean;
  }[] = [
    {
      scenario: "repair-trailing",
      document: patch + "\nApplied cleanly; 1 file changed.\n",
      message: { kind: "information", message: /^QuillVane: Patch generated successfully/ },
      logged: (line) => line.startsWith("note\n--- a/"),
    },
    {
      scenario: "repair-no-patch",
      message: {
        kind: "information",
        message: /^QuillVane Repair finished\. See QuillVane Output Channel for results\.$/,
      },
      logged: (line) => line.startsWith("Could not build a patch"),
    },
    {
      scenario: "fail",
      message: { kind: "error", message: /^QuillVane Repair Error: quillvane: backend failure \(stand-in\)\n$/ },
      logged: (line) => line === "quillvane: backend failure (stand-in)\n",
    },
    {
      scenario: "flood-stdout",
      message: { kind: "error", message: /^QuillVane Repair Error: stdout maxBuffer length exceeded$/ },
      logged: capturedUpToCap,
    },
    {
      scenario: "flood-stderr",
      message: { kind: "error", message: /^QuillVane Repair Error: xxxx/ },
      logged: capturedUpToCap,
    },
  ];
  for (const c of cases) {
    const { output } = setUp(c.scenario);
    fake.answers.inputBox = () => "fix it";
    await repairIssue(output);
    await waitFor(`the ${c.scenario} repair to finish`, finished);
    assert.deepStrictEqual(
      fake.recorded.documents.map((d) => d.content),
      c.document ? [c.document] : [],
      c.scenario,
    );
    assert.strictEqual(fake.recorded.notifications.length, 1, c.scenario);
    assert.strictEqual(fake.recorded.notifications[0].kind, c.message.kind, c.scenario);
    assert.match(fake.recorded.notifications[0].message, c.message.message, c.scenario);
    assert.strictEqual(output.lines.length, 2, c.scenario);
    assert.ok(c.logged(output.lines[1]), `${c.scenario}: logged ${output.lines[1].slice(0, 80)}`);
    assert.ok(!output.lines.some((line) => line.startsWith("[Error]")), c.scenario);
  }
});

test("a document that cannot be opened still ends the progress", async () => {
  const { output } = setUp();
  fake.answers.inputBox = () => "fix it";
  fake.answers.openTextDocument = () => new Error("no untitled documents today");
  await repairIssue(output);
  await waitFor("the repair to finish", finished);
  assert.deepStrictEqual(fake.recorded.notifications, [
    { kind: "error", message: "QuillVane Repair Error: no untitled documents today", buttons: [] },
  ]);
});

test("repair completes as soon as it has started; a second one runs beside it", async () => {
  const { calls, output } = setUp("long");
  fake.answers.inputBox = () => "fix it";
  await repairIssue(output);
  await repairIssue(output);
  assert.deepStrictEqual(
    fake.recorded.progress.map((p) => p.done),
    [false, false],
  );
  await waitFor("both runs to start", () => calls().length === 2);
  await waitFor("both to finish", () => fake.recorded.progress.every((p) => p.done));
  assert.strictEqual(fake.recorded.documents.length, 2);
});

test("a token budget that is no positive whole number: an error, no input box, no run", async () => {
  for (const budget of [0, 2.5, "900", null]) {
    const { calls, output } = setUp();
    fake.settings.workspace["quillvane.tokenBudget"] = budget;
    fake.answers.inputBox = () => "fix it";
    await repairIssue(output);
    assert.deepStrictEqual(
      fake.recorded.notifications,
      [{ kind: "error", message: "QuillVane: quillvane.tokenBudget must be a positive whole number.", buttons: [] }],
      JSON.stringify(budget),
    );
    assert.deepStrictEqual(
      [fake.recorded.inputBoxes, fake.recorded.progress, output.lines, calls()],
      [[], [], [], []],
      JSON.stringify(budget),
    );
  }
});
