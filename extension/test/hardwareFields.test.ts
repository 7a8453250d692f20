import * as assert from "assert";
import { test } from "node:test";
import { hardwareFields } from "../src/core/hardwareFields";

test("hardware fields: value runs to the next line feed only", () => {
  const cases: { name: string; output: string; device: string; vram: string }[] = [
    {
      name: "both lines",
      output: "Device: RTX 3050 Laptop GPU\nVRAM: 3.1 GiB free\n",
      device: "RTX 3050 Laptop GPU",
      vram: "3.1 GiB free",
    },
    { name: "only VRAM", output: "VRAM: 4096 MiB\n", device: "Detected GPU", vram: "4096 MiB" },
    { name: "neither", output: "nothing here", device: "Detected GPU", vram: "Active" },
    {
      name: "carriage return inside a value",
      output: "Device: RTX\rLaptop\nVRAM: 4",
      device: "RTX\rLaptop",
      vram: "4",
    },
    {
      name: "line and paragraph separators inside a value",
      output: "Device: A\u2028B\u2029C\n",
      device: "A\u2028B\u2029C",
      vram: "Active",
    },
    { name: "CRLF endings are trimmed", output: "Device: X\r\nVRAM: Y\r\n", device: "X", vram: "Y" },
    { name: "case-insensitive", output: "device: x\nvram: y", device: "x", vram: "y" },
    {
      name: "marker ending its line takes the next line with text",
      output: "VRAM:\n\n  3.9 GiB free\n",
      device: "Detected GPU",
      vram: "3.9 GiB free",
    },
    { name: "whatever that next line says", output: "Device:\nVRAM: 4 GB\n", device: "VRAM: 4 GB", vram: "4 GB" },
    { name: "only blanks up to the end: empty value", output: "Device:   ", device: "", vram: "Active" },
    { name: "only a carriage return up to the end: empty value", output: "Device:\r", device: "", vram: "Active" },
    {
      name: "only line feeds up to the end: passed over",
      output: "VRAM: 1\nDevice:\n\n",
      device: "Detected GPU",
      vram: "1",
    },
  ];
  for (const c of cases) {
    assert.deepStrictEqual(hardwareFields(c.output), { device: c.device, vram: c.vram }, c.name);
  }
});
