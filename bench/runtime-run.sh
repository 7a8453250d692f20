#!/bin/sh
# Builds the extension bundle and the compiled sources, then prints the
# runtime's figures: marker parsing of large outputs, and start-up time.
set -eu
cd "$(dirname "$0")/.."
npm --prefix extension run -s build
(cd extension && npx tsc -p tsconfig.test.json)
node bench/runtime-markers.js
node bench/runtime-activate.js
