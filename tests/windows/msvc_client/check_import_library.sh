#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Ortex_32.lib against the built Ortex_32.dll: every member is a short import object
# (what MSVC-rule linkers take under /safeseh), each symbol _NAME@BYTES imports a
# name the DLL exports, and every export is imported but the plain names of the
# operations, which their decorated names stand for.
# Usage: check_import_library.sh LLVM_READOBJ OBJDUMP Ortex_32.lib Ortex_32.dll
set -euo pipefail
readobj=$1 objdump=$2 lib=$3 dll=$4

# "symbol import-name" for each short import object, the name as the loader looks
# it up: as it is ("name"), without its prefix ("noprefix"), or without prefix and
# the @ suffix ("undecorate"); "symbol ?" for anything else.
imports=$("$readobj" --coff-imports "$lib" | awk '
    function flush() {
        if (!block) return
        if (format != "COFF-import-file") { print "(member) ?"; return }
        name = symbol
        if (type == "noprefix" || type == "undecorate") sub(/^[?@_]/, "", name)
        if (type == "undecorate") sub(/@.*/, "", name)
        if (type != "name" && type != "noprefix" && type != "undecorate") name = "?"
        print symbol, name
    }
    /^File: / {flush(); block = 1; format = ""; type = ""; symbol = ""}
    /^Format: / {format = $2}
    /^Name type: / {type = $3}
    /^Symbol: / && $2 !~ /^__imp_/ {symbol = $2}
    END {flush()}' | sort)
dump=$("$objdump" -p "$dll")
exports=$(awk '
    /^\[Ordinal\/Name Pointer\] Table/ {table = 1; next}
    table && /^\t\[/ {print $NF; next}
    table {exit}' <<<"$dump" | sort)

failures=0
fail() {
    echo "check_import_library: $*" >&2
    failures=$((failures + 1))
}
# The only other members: the three descriptor objects of each of the two import
# libraries that llvm-lib joined.
others=$(awk '$1 == "(member)"' <<<"$imports" | wc -l)
[ "$others" -le 6 ] || fail "$others members are no short import objects"
while read -r symbol name; do
    [ "$symbol" = "(member)" ] && continue
    [[ "$symbol" =~ ^_([A-Za-z0-9_]+)@[0-9]+$ ]] || fail "$symbol is no stdcall symbol of C"
    grep -qxF -- "$name" <<<"$exports" || fail "$symbol imports $name, which Ortex_32.dll does not export"
done <<<"$imports"
imported=$(awk '$1 != "(member)" {print $2}' <<<"$imports" | sort)
want=$(while read -r export; do
    grep -qx "_$export@[0-9]*" <<<"$exports" || echo "$export"
done <<<"$exports" | sort)
if [ "$imported" != "$want" ]; then
    fail "the imported names (<) are not the exports but the plain twins (>):"
    diff <(echo "$imported") <(echo "$want") >&2 || true
fi
[ "$failures" -eq 0 ] || exit 1
echo "check_import_library: $(wc -l <<<"$imported") imports of Ortex_32.lib name exports of Ortex_32.dll"
