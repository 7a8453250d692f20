#!/bin/bash
# End-to-end suite: the built package in a real editor build, and the setup
# program installing into it under Wine. Run from anywhere after `make`.
# Usage: e2e/run.sh [VERSION...]   (code-server builds from e2e/builds.json; default: all, in turn)
#        E2E_TESTS="e2e/tests/a.test.js ..." e2e/run.sh VERSION   (those files only)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
[ $# -gt 0 ] || set -- $(node -e 'console.log(Object.keys(require("./e2e/builds.json")).join(" "))')
scripts/install-code-server.sh "$@"
# The Control Center's captions start with emoji; the screenshot needs a font.
scripts/apt-install.sh fonts-noto-color-emoji
scripts/npm-ci.sh e2e
for f in dist/quillvane-ai-1.4.0.vsix dist/QuillVaneSetup.exe; do
    [ -f "$f" ] || { echo "e2e: $f is missing; run make first" >&2; exit 1; }
done
# One editor at a time: each file starts its own server and browser.
status=0
for version in "$@"; do
    echo "# editor build: code-server $version"
    E2E_CODE_SERVER=$version node --test --test-concurrency=1 --test-reporter=spec ${E2E_TESTS:-e2e/tests/} || status=1
done
exit "$status"
