#!/bin/sh
# Prints the figures of the extension in a real editor build, side by side:
# activation against an empty extension, install until listed, and our MCP
# server started by the editor and by the SDK client.
# Usage: bench/e2e.sh   (after make)
set -eu
cd "$(dirname "$0")/.."
scripts/install-code-server.sh
scripts/npm-ci.sh e2e
node bench/e2e-activation.mjs
node bench/e2e-install.mjs
node bench/e2e-mcp.mjs
