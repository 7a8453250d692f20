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

// Undoes the per-row filters of a non-interlaced image of `bpp` bytes a pixel.
function unfilteredRows(idat, width, height, bpp) {
  const raw = zlib.inflateSync(idat);
  const stride = width * bpp;
  const rows = [];
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? row[x - bpp] : 0;
      const b = previous[x];
      const c = x >= bpp ? previous[x - bpp] : 0;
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

// The decoded [r, g, b, a] pixels of a non-interlaced 8-bit PNG, RGBA or with
// a palette, after checking its header.
function decodedPixels(file, colorType) {
  const png = fs.readFileSync(file);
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
    { width: 256, height: 256, bitDepth: 8, colorType, interlace: 0 },
  );
  assert.equal(list.at(-1).type, "IEND");
  const idat = Buffer.concat(list.filter((c) => c.type === "IDAT").map((c) => c.data));
  if (colorType === 6) {
    const rows = unfilteredRows(idat, 256, 256, 4);
    return rows.flatMap((row) => Array.from({ length: 256 }, (_, x) => [...row.subarray(x * 4, x * 4 + 4)]));
  }
  // Without a transparency chunk every palette entry is opaque.
  assert.equal(list.filter((c) => c.type === "tRNS").length, 0, "no transparency chunk");
  const palette = list.find((c) => c.type === "PLTE").data;
  return unfilteredRows(idat, 256, 256, 1).flatMap((row) =>
    [...row].map((i) => {
      assert.ok(i * 3 < palette.length, `index ${i} is in the palette`);
      return [...palette.subarray(i * 3, i * 3 + 3), 255];
    }),
  );
}

// The package's icon has a palette; Windows reads a PNG icon image of the
// setup program only as 32-bit RGBA.
const ICONS = [
  { name: "the package's icon", file: path.join(EXTENSION_DIR, "icon.png"), colorType: 3 },
  { name: "the setup program's icon", file: path.join(EXTENSION_DIR, "../installer/res/icon.png"), colorType: 6 },
];

for (const { name, file, colorType } of ICONS) {
  test(`${name} is a 256 x 256, 8-bit, non-interlaced, fully opaque PNG (colour type ${colorType})`, () => {
    const pixels = decodedPixels(file, colorType);
    assert.equal(pixels.filter(([, , , a]) => a !== 255).length, 0, "pixels with alpha below 255");
    // The corner is the navy background, not a transparent or white fill.
    const [r, g, b] = pixels[0];
    assert.ok(r < 40 && g < 40 && b < 60 && b >= r, `corner colour ${r},${g},${b}`);
  });
}

// Its palette changes the anti-aliased edges by a shade, not the picture.
test("the package's icon is the setup program's picture, its edges in near colours", () => {
  const [indexed, rgba] = ICONS.map(({ file, colorType }) => decodedPixels(file, colorType));
  const distances = indexed.map((p, i) => Math.hypot(...p.map((v, c) => v - rgba[i][c])));
  const mean = distances.reduce((sum, d) => sum + d, 0) / distances.length;
  assert.ok(mean <= 1, `mean colour distance ${mean}`);
  assert.ok(distances.filter((d) => d > 16).length <= 256 * 256 * 0.005, "at most 0.5 % of the pixels beyond 16");
  assert.ok(Math.max(...distances) <= 32, `largest colour distance ${Math.max(...distances)}`);
});
