#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README shows the C example in full: its C code block must be the file.
set -euo pipefail
source=$1
shown=$(awk '/^```c$/ { inside = 1; next } /^```$/ && inside { exit } inside' "$source/README.md")
if ! diff <(printf '%s\n' "$shown") "$source/docs/examples/loopback.c"; then
    echo "the README's C code block differs from docs/examples/loopback.c (above)"
    exit 1
fi
echo "the README shows docs/examples/loopback.c as it is"
