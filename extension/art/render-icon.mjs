// Regenerates extension/icon.png from art/icon.svg. The PNG is committed, so a
// normal build never runs this; run it after editing the SVG:
//   node art/render-icon.mjs
// The label's font is loaded from one named file (Debian's fonts-dejavu-core)
// rather than from whatever fonts the machine has, so the output does not
// change with the machine's font set.
// The PNG is then recompressed without a change to its pixels or its RGBA
// layout (Debian's optipng and advancecomp): the setup program carries it
// twice, as its own icon and inside the package, and resvg's compression
// leaves 40 % of it to spare.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Resvg } from "@resvg/resvg-js";

const ART_DIR = path.dirname(fileURLToPath(import.meta.url));
const SOURCE = path.join(ART_DIR, "icon.svg");
const OUTPUT = path.join(ART_DIR, "..", "icon.png");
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
  fs.writeFileSync(OUTPUT, image.asPng());
  // -nc, -nb, -np: keep 8-bit RGBA, which the icon must stay.
  execFileSync("optipng", ["-quiet", "-o7", "-nc", "-nb", "-np", "-strip", "all", OUTPUT]);
  execFileSync("advpng", ["--quiet", "-z", "-4", "-i", "30", OUTPUT]);
  console.log(`wrote ${OUTPUT}`);
}

try {
  main();
} catch (err) {
  console.error(`render-icon: ${err.message}`);
  process.exitCode = 1;
}
