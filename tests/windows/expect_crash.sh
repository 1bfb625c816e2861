#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# That a Windows program under Wine ends abnormally after printing what it should.
# Usage: expect_crash.sh PATTERN... -- PROGRAM ARGUMENT...
# Each PATTERN (an extended regular expression) must match a line of its output
# (standard output and error); "survived" must not.
set -euo pipefail
patterns=()
while [ "$1" != "--" ]; do
    patterns+=("$1")
    shift
done
shift
status=0
output=$("$(dirname "$0")/wine-run.sh" "$@" 2>&1 | tr -d '\r') || status=$?
failed=0
if [ "$status" -eq 0 ]; then
    echo "expect_crash: $* exited normally" >&2
    failed=1
fi
if grep -qx survived <<<"$output"; then
    echo "expect_crash: the access was swallowed" >&2
    failed=1
fi
for pattern in "${patterns[@]}"; do
    if ! grep -Eq "$pattern" <<<"$output"; then
        echo "expect_crash: nothing in the output matches '$pattern'" >&2
        failed=1
    fi
done
if [ "$failed" -ne 0 ]; then
    echo "--- output (status $status):" >&2
    echo "$output" >&2
    exit 1
fi
echo "expect_crash: ended with status $status, as expected"
