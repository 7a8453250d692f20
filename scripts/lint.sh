#!/bin/bash
# Runs every linter in check mode, one TAP line per tool, and fails when any
# finds something: ESLint, Prettier, clang-format and clang-tidy (on the setup
# program; with --tests on its tests too, which takes longer).
# Run from anywhere after `make lint-deps`; `make format` applies the formats.
set -u
cd "$(dirname "$0")/.."
tidy_args=()
[ "${1:-}" = --tests ] && tidy_args=(--tests)
bin=node_modules/.bin

# The C++ sources, new ones included.
cpp_files() {
    git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h'
}
clang_format_check() {
    cpp_files | xargs clang-format-19 --dry-run -Werror
}

n=0 passed=0 failed=0
check() {
    local name=$1; shift
    n=$((n + 1))
    echo "# $name: $*"
    local start=$SECONDS
    if "$@"; then
        passed=$((passed + 1)); echo "ok $n - $name ($((SECONDS - start)) s)"
    else
        failed=$((failed + 1)); echo "not ok $n - $name ($((SECONDS - start)) s)"
    fi
}

echo "TAP version 13"
check eslint "$bin/eslint" --max-warnings 0 .
check prettier "$bin/prettier" --check --log-level warn .
check clang-format clang_format_check
check clang-tidy scripts/clang-tidy.sh "${tidy_args[@]}"
echo "1..$n"
echo "# pass $passed"
echo "# fail $failed"
[ "$failed" -eq 0 ]
