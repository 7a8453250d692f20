import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { EXTENSION_DIR } from "./support.mjs";

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function chunks(png) {
  const list = [];
  for (let at = PNG_SIGNATURE.length; at < png.length;) {
    const length = png.readUInt32BE(at);
    list.push({ type: png.toString("latin1", at + 4, at + 8), data: png.subarray(at + 8, at + 8 + length) });
    at += 12 + length;
  }
  return list;
}

// Undoes the per-row filters of a non-interlaced 8-bit RGBA image.
function rgbaRows(idat, width, height) {
  const raw = zlib.inflateSync(idat);
  const stride = width * 4;
  const rows = [];
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; x++) {
      const a = x >= 4 ? row[x - 4] : 0;
      const b = previous[x];
      const c = x >= 4 ? previous[x - 4] : 0;
      const p = a + b - c;
      const paeth =
        Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c)
          ? a
          : Math.abs(p - b) <= Math.abs(p - c)
            ? b
            : c;
      const predictor = [0, a, b, (a + b) >> 1, paeth][filter];
      assert.notEqual(predictor, undefined, `row ${y} has filter ${filter}`);
      row[x] = (row[x] + predictor) & 0xff;
    }
    rows.push(row);
    previous = row;
  }
  return rows;
}

test("the icon is a 256 x 256, 8-bit RGBA, non-interlaced, fully opaque PNG", () => {
  const png = fs.readFileSync(path.join(EXTENSION_DIR, "icon.png"));
  assert.ok(png.subarray(0, 8).equals(PNG_SIGNATURE), "PNG signature");
  const list = chunks(png);
  assert.equal(list[0].type, "IHDR");
  const ihdr = list[0].data;
  assert.deepEqual(
    {
      width: ihdr.readUInt32BE(0),
      height: ihdr.readUInt32BE(4),
      bitDepth: ihdr[8],
      colorType: ihdr[9],
      interlace: ihdr[12],
    },
    { width: 256, height: 256, bitDepth: 8, colorType: 6, interlace: 0 },
  );
  assert.equal(list.at(-1).type, "IEND");

  const idat = Buffer.concat(list.filter((c) => c.type === "IDAT").map((c) => c.data));
  const rows = rgbaRows(idat, 256, 256);
  let translucent = 0;
  for (const row of rows) for (let x = 3; x < row.length; x += 4) if (row[x] !== 255) translucent++;
  assert.equal(translucent, 0, "pixels with alpha below 255");
  // The corner is the navy background, not a transparent or white fill.
  const [r, g, b] = rows[0];
  assert.ok(r < 40 && g < 40 && b < 60 && b >= r, `corner colour ${r},${g},${b}`);
});
