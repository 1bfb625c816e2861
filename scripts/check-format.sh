#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks every C and C++ source of the tree against .clang-format and names the
# lines that differ; with --fix, formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
    echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
    exit 77
fi
# Every tracked source, so that a new folder is never left out.
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.c' | sort)
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
else
    clang-format --dry-run --Werror "${files[@]}"
    echo "check-format: ${#files[@]} files as .clang-format has them"
fi
