#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that every tracked source file names its licence in its first lines, so
# that a file added without it is caught before it lands.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "check-licence: not a git checkout, nothing to list" >&2
    exit 77
fi
mapfile -t files < <(git ls-files -- '*.c' '*.cpp' '*.h' '*.py' '*.sh' '*.cmake' '*.cmake.in' \
    '*.pc.in' '*CMakeLists.txt' '*.def' '*.map' '*.rules' '*.1' '*.1.in' '*.desktop' \
    '*.bash-completion' '*.toml' ':!:fuzz/seeds/*' | sort)
missing=()
for f in "${files[@]}"; do
    head -n 3 -- "$f" | grep -q 'SPDX-License-Identifier: MIT' || missing+=("$f")
done
if [ ${#missing[@]} -gt 0 ]; then
    printf 'check-licence: no SPDX-License-Identifier line in the first three lines of %s\n' "${missing[@]}" >&2
    exit 1
fi
[ -f LICENSE ] || { echo "check-licence: LICENSE is missing" >&2; exit 1; }
echo "check-licence: ${#files[@]} files name the MIT licence"
