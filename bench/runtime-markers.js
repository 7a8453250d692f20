// Marker parsing of large slice outputs: prints the median time for 10 MB and
// 20 MB and their ratio (linear parsing gives about 2).
// Run: bench/runtime-run.sh (builds the compiled sources first).
"use strict";
const path = require("path");
const { sliceCounts } = require(path.join(__dirname, "../extension/out-test/src/core/sliceMarkers.js"));

const line = "    total = sum(item.price * item.count for item in basket.items)  # Tokens in context\n";

// Three shapes: markers at the very end; no markers at all (every search
// scans the whole text, the fallbacks too); and many marker words that are
// not followed by a count.
function output(bytes, shape) {
  const body = shape === "decoys" ? "Tokens: none; Nodes: n/a " : line;
  const text = body.repeat(Math.ceil(bytes / body.length)).slice(0, bytes);
  return shape === "markers" ? text + "\nFinal Sliced Prompt Tokens: 842\nSelected Nodes: 17\n" : text;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function time(text) {
  const samples = [];
  for (let i = 0; i < 15; i++) {
    const start = process.hrtime.bigint();
    sliceCounts(text);
    samples.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(samples);
}

for (const shape of ["markers", "none", "decoys"]) {
  const ten = time(output(10 * 1000 * 1000, shape));
  const twenty = time(output(20 * 1000 * 1000, shape));
  console.log(
    `markers ${shape.padEnd(7)}  10 MB: ${ten.toFixed(1)} ms  20 MB: ${twenty.toFixed(1)} ms  ratio ${(twenty / ten).toFixed(2)}`,
  );
}
