// Regenerates extension/icon.png and the setup program's icon,
// installer/res/icon.png, from art/icon.svg. Both are committed, so a normal
// build never runs this; run it after editing the SVG:
//   node art/render-icon.mjs
// The label's font is loaded from one named file (Debian's fonts-dejavu-core)
// rather than from whatever fonts the machine has, so the output does not
// change with the machine's font set.
// RGBA pixels hardly compress, so the package's icon has a palette of 64
// colours, chosen by pngquant without dithering: the picture is flat colours
// and their anti-aliased edges, and it looks the same (pngquant's own measure:
// quality 95 of 100). Windows reads a PNG icon image only as 32-bit RGBA, so
// the setup program's own icon stays so. Both are then recompressed without a
// change to their pixels or layout (Debian's pngquant, optipng and
// advancecomp).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Resvg } from "@resvg/resvg-js";

const ART_DIR = path.dirname(fileURLToPath(import.meta.url));
const SOURCE = path.join(ART_DIR, "icon.svg");
const OUTPUT = path.join(ART_DIR, "..", "icon.png");
const SETUP_OUTPUT = path.join(ART_DIR, "..", "..", "installer", "res", "icon.png");
const FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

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
  fs.writeFileSync(SETUP_OUTPUT, image.asPng());
  execFileSync("pngquant", ["--force", "--nofs", "--speed", "1", "--strip", "--output", OUTPUT, "64", SETUP_OUTPUT]);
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
