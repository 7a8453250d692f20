import * as assert from "assert";
import { test } from "node:test";
import { tokenBudget } from "../src/core/tokenBudget";

test("token budget: positive whole numbers pass in decimal, anything else is refused", () => {
  const cases: [unknown, string | undefined][] = [
    [1200, "1200"],
    [1, "1"],
    [1e3, "1000"],
    [Number.MAX_SAFE_INTEGER, "9007199254740991"],
    [Number.MAX_SAFE_INTEGER + 1, undefined],
    [1e21, undefined],
    [0, undefined],
    [-0, undefined],
    [-1200, undefined],
    [1200.5, undefined],
    [NaN, undefined],
    [Infinity, undefined],
    ["1200", undefined],
    ["", undefined],
    [null, undefined],
    [undefined, undefined],
    [true, undefined],
    [[1200], undefined],
    [{ value: 1200 }, undefined],
  ];
  for (const [value, want] of cases) assert.strictEqual(tokenBudget(value), want, String(value));
});
