import * as assert from "assert";
import { test } from "node:test";
import { channel, fake, freshEditor, useStandIn, waitFor } from "./support/editor";
import { checkHardwareHealth } from "../src/hardwareHealth";

function setUp(scenario: string) {
  freshEditor();
  return { calls: useStandIn(scenario), output: channel() };
}

test("hardware report: one line in a notification, no workspace needed", async () => {
  const cases: { scenario: string; message: string }[] = [
    {
      scenario: "default",
      message: "QuillVane Hardware Status: NVIDIA GeForce RTX 3050 Laptop GPU | 3.1 GiB free / 4.0 GiB",
    },
    { scenario: "info-vram-only", message: "QuillVane Hardware Status: Detected GPU | 4096 MiB" },
    { scenario: "info-cr", message: "QuillVane Hardware Status: RTX 3050\rLaptop GPU | 3.9 GiB free" },
  ];
  for (const c of cases) {
    const { calls, output } = setUp(c.scenario);
    fake.answers.message = () => "View Full Telemetry";
    await checkHardwareHealth(output);
    assert.deepStrictEqual(
      output.lines,
      ["[Health] Checking Hardware & GPU VRAM..."],
      "completes before the report arrives",
    );
    await waitFor("the report", () => output.shows.length === 2);
    assert.deepStrictEqual(calls(), [{ argv: ["info"], cwd: process.cwd() }]);
    assert.strictEqual(output.lines.length, 2);
    assert.deepStrictEqual(output.shows, [true, undefined]);
    assert.deepStrictEqual(fake.recorded.notifications, [
      { kind: "information", message: c.message, buttons: ["View Full Telemetry"] },
    ]);
  }
});

test("hardware report failure: a warning and an [Error] line", async () => {
  const cases: { scenario: string; reason: RegExp }[] = [
    { scenario: "fail", reason: /^quillvane: backend failure \(stand-in\)\n$/ },
    { scenario: "fail-silent", reason: /^Command failed: / },
  ];
  for (const c of cases) {
    const { output } = setUp(c.scenario);
    await checkHardwareHealth(output);
    await waitFor("the warning", () => fake.recorded.notifications.length === 1);
    const [n] = fake.recorded.notifications;
    assert.strictEqual(n.kind, "warning");
    assert.ok(n.message.startsWith("Could not retrieve hardware status: "));
    const reason = n.message.slice("Could not retrieve hardware status: ".length);
    assert.match(reason, c.reason);
    assert.deepStrictEqual(output.lines, ["[Health] Checking Hardware & GPU VRAM...", `[Error] ${reason}`]);
  }
});
