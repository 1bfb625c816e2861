#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# That a program imports exactly these names from a DLL, as objdump -p reads its
# import table. Usage: check_imports.sh OBJDUMP PROGRAM DLL NAME...
set -euo pipefail
objdump=$1 program=$2 dll=$3
shift 3
imports=$("$objdump" -p "$program" |
    awk -v dll="DLL Name: $dll" 'index($0, dll) {on = 1; next} /^$/ {on = 0} on && NF == 3 {print $3}' |
    sort)
want=$(printf '%s\n' "$@" | sort)
if [ "$imports" != "$want" ]; then
    echo "check_imports: $program imports from $dll (<) other names than expected (>):" >&2
    diff <(echo "$imports") <(echo "$want") >&2 || true
    exit 1
fi
echo "check_imports: $program imports $# names from $dll as expected"
