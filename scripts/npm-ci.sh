#!/bin/sh
# Installs a folder's pinned npm packages, again only when its lockfile changed.
set -eu
dir=$1
stamp="$dir/node_modules/.lock-stamp"
if [ -f "$stamp" ] && cmp -s "$dir/package-lock.json" "$stamp"; then exit 0; fi
(cd "$dir" && npm ci --no-audit --no-fund)
cp "$dir/package-lock.json" "$stamp"
