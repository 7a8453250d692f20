#!/bin/bash
# Prints the figures of the extension in real editor builds, side by side for
# each build in e2e/builds.json: activation against an empty extension,
# install until listed, our MCP server started by the editor and by the SDK
# client, and the e2e suite's run time.
# Usage: bench/e2e.sh [VERSION...]   (after make; default: every build)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- $(node -e 'console.log(Object.keys(require("./e2e/builds.json")).join(" "))')
scripts/install-code-server.sh "$@"
scripts/npm-ci.sh e2e
for version in "$@"; do
    echo "== code-server $version"
    export E2E_CODE_SERVER=$version
    node bench/e2e-activation.mjs
    node bench/e2e-install.mjs
    node bench/e2e-mcp.mjs
    SECONDS=0 status=0
    node --test --test-concurrency=1 --test-reporter=dot e2e/tests/ >/dev/null 2>&1 || status=$?
    echo "e2e suite: $SECONDS s (exit $status)"
done
