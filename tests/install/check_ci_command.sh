#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI runs the README's test command, the second command of its quick start, as it
# is written there: .ci/run's last line must be that line.
set -euo pipefail
source=$1
readme=$(grep -m 2 '^\./scripts/install-deps\.sh && ' "$source/README.md" | sed -n 2p)
[ -n "$readme" ] || { echo "the README has no second command in its quick start"; exit 1; }
ci=$(grep -v '^[[:space:]]*$' "$source/.ci/run" | tail -1)
if [ "$ci" != "$readme" ]; then
    printf 'the README tests with\n  %s\nbut .ci/run runs\n  %s\n' "$readme" "$ci"
    exit 1
fi
echo "CI runs the README's test command"
