#!/bin/bash
# Applies the formats that scripts/lint.sh checks: Prettier on the TypeScript
# and JavaScript, clang-format on the C++.
set -eu
cd "$(dirname "$0")/.."
node_modules/.bin/prettier --write --log-level warn .
git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | xargs clang-format-19 -i
