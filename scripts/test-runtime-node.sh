#!/bin/bash
# The runtime unit suite under a pinned Node from toolchains/ (Node 16: the
# oldest editors the manifest admits run extensions on it).
# Usage: test-runtime-node.sh VERSION
# Node 16's runner reports each file as one test, so every file runs on its own
# instead, and prints the counts of the tests inside it.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
home=$("$root/scripts/install-node.sh" "$1") || exit 1
npm --prefix "$root/extension" run build:test || exit 1
cd "$root/extension"
status=0
for f in out-test/test/*.test.js; do
    echo "# file $f"
    "$home/bin/node" "$f" || status=1
done
exit "$status"
