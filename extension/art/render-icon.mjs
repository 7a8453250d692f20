// Regenerates extension/icon.png and the setup program's icon,
// installer/res/icon.png, from art/icon.svg. Both are committed, so a normal
// build never runs this; run it after editing the SVG:
//   node art/render-icon.mjs
// The label's font is loaded from one named file (Debian's fonts-dejavu-core)
// rather than from whatever fonts the machine has, so the output does not
// change with the machine's font set.
// RGBA pixels hardly compress, so the package's icon has a palette: the
// picture's 256 most frequent colours, every other colour (a few dozen edge
// pixels of anti-aliasing) drawn in the nearest of them. Windows reads a PNG
// icon image only as 32-bit RGBA, so the setup program's own icon stays so.
// Both are then recompressed without a change to their pixels or layout
// (Debian's optipng and advancecomp).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import { Resvg } from "@resvg/resvg-js";

const ART_DIR = path.dirname(fileURLToPath(import.meta.url));
const SOURCE = path.join(ART_DIR, "icon.svg");
const OUTPUT = path.join(ART_DIR, "..", "icon.png");
const SETUP_OUTPUT = path.join(ART_DIR, "..", "..", "installer", "res", "icon.png");
const FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// An 8-bit palette PNG of opaque RGBA pixels (at most 256 colours: the most
// frequent; any other pixel takes the nearest of them).
function indexedPng(width, height, rgba) {
  const colour = (i) => rgba.readUIntBE(i * 4, 3);
  const counts = new Map();
  for (let i = 0; i < width * height; i++) counts.set(colour(i), (counts.get(colour(i)) ?? 0) + 1);
  const palette = [...counts.keys()].sort((a, b) => counts.get(b) - counts.get(a) || a - b).slice(0, 256);
  const index = new Map(palette.map((c, i) => [c, i]));
  const nearest = (c) => {
    const distance = (p) =>
      ((c >> 16) - (p >> 16)) ** 2 + (((c >> 8) & 255) - ((p >> 8) & 255)) ** 2 + ((c & 255) - (p & 255)) ** 2;
    return palette.reduce((best, p, i) => (distance(p) < distance(palette[best]) ? i : best), 0);
  };
  for (const c of counts.keys()) if (!index.has(c)) index.set(c, nearest(c));

  // Each row starts with its filter byte (0, none); optipng picks the filters.
  const rows = Buffer.alloc(height * (width + 1));
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) rows[y * (width + 1) + 1 + x] = index.get(colour(y * width + x));
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per index
  header[9] = 3; // colour type: palette
  const plte = Buffer.from(palette.flatMap((c) => [c >> 16, (c >> 8) & 255, c & 255]));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk("IHDR", header),
    pngChunk("PLTE", plte),
    pngChunk("IDAT", zlib.deflateSync(rows, { level: 9 })),
    pngChunk("IEND", Buffer.alloc(0)),
  ]);
}

function pngChunk(type, data) {
  const chunk = Buffer.alloc(12 + data.length);
  chunk.writeUInt32BE(data.length, 0);
  chunk.write(type, 4, "latin1");
  data.copy(chunk, 8);
  chunk.writeUInt32BE(zlib.crc32(chunk.subarray(4, 8 + data.length)), 8 + data.length);
  return chunk;
}

function main() {
  if (!fs.existsSync(FONT)) {
    throw new Error(`load font ${FONT}: not found (install the Debian package fonts-dejavu-core)`);
  }
  const svg = fs.readFileSync(SOURCE, "utf8");
  const resvg = new Resvg(svg, {
    fitTo: { mode: "original" },
    font: { loadSystemFonts: false, fontFiles: [FONT], defaultFontFamily: "DejaVu Sans" },
  });
  const image = resvg.render();
  if (image.width !== 256 || image.height !== 256) {
    throw new Error(`render ${SOURCE}: got ${image.width}x${image.height}, want 256x256`);
  }
  // The icon must be opaque; a transparent pixel means the background art is broken.
  const pixels = image.pixels;
  for (let i = 3; i < pixels.length; i += 4) {
    if (pixels[i] !== 255) throw new Error(`render ${SOURCE}: pixel ${(i - 3) / 4} is not opaque`);
  }
  fs.writeFileSync(OUTPUT, indexedPng(256, 256, pixels));
  fs.writeFileSync(SETUP_OUTPUT, image.asPng());
  // -nc, -nb, -np: keep the palette, and 8-bit RGBA where that is the layout.
  for (const file of [OUTPUT, SETUP_OUTPUT]) {
    execFileSync("optipng", ["-quiet", "-o7", "-nc", "-nb", "-np", "-strip", "all", file]);
    execFileSync("advpng", ["--quiet", "-z", "-4", "-i", "30", file]);
  }
  console.log(`wrote ${OUTPUT} and ${SETUP_OUTPUT}`);
}

try {
  main();
} catch (err) {
  console.error(`render-icon: ${err.message}`);
  process.exitCode = 1;
}
