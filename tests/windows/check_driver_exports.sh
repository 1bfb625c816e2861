#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# ZynDrvX32.dll exports the names of its .def file, plain (without "@BYTES"), and no
# others, none of them forwarded. Usage: check_driver_exports.sh OBJDUMP DLL DEF
set -euo pipefail
objdump=$1 dll=$2 def=$3
dump=$("$objdump" -p "$dll")
actual=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {t = 1; next} t && /^\t\[/ {print $NF; next} t {exit}' \
    <<<"$dump" | LC_ALL=C sort)
want=$(awk '/^EXPORTS/ {e = 1; next} e && NF {sub(/@.*/, "", $1); print $1}' "$def" | LC_ALL=C sort)
if [ "$actual" != "$want" ]; then
    echo "check_driver_exports: $dll exports (<) other names than $def (>):" >&2
    diff <(echo "$actual") <(echo "$want") >&2 || true
    exit 1
fi
if grep -q 'Forwarder RVA' <<<"$dump"; then
    echo "check_driver_exports: an export of $dll is forwarded" >&2
    exit 1
fi
echo "check_driver_exports: $dll exports the $(wc -l <<<"$want") names of its .def, plain"
