#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The export table of the built Ortex_32.dll against the table below, as objdump -p
# reads it from the file: every name at its ordinal and nothing else, each plain
# name and its decorated name one entry point, no forwarders; the plain-name .def
# agrees with it; and the DLL binds the driver layer's five calls by name.
# Usage: check_exports.sh OBJDUMP Ortex_32.dll Ortex_32_plain.def
set -euo pipefail
objdump=$1 dll=$2 plainDef=$3

# ordinal  name  operation
expected='
1 Ortex_ackint ackint
2 Ortex_close close
3 Ortex_close2 close2
4 Ortex_disint disint
5 Ortex_enint enint
6 Ortex_getvalidid2 getvalidid2
7 Ortex_in in
8 Ortex_in2 in2
9 Ortex_open open
10 Ortex_open2 open2
11 Ortex_out out
12 Ortex_out2 out2
13 Ortex_setwr2wrdly setwr2wrdly
14 Ortex_srst srst
15 Ortex_sts sts
16 _Ortex_LibVersion@8 LibVersion
17 _Ortex_ackint@0 ackint
18 _Ortex_close2@0 close2
19 _Ortex_close@0 close
20 _Ortex_disint@0 disint
21 _Ortex_enint@0 enint
22 _Ortex_getvalidid2@4 getvalidid2
23 _Ortex_in2@8 in2
24 _Ortex_in@4 in
25 _Ortex_open2@0 open2
26 _Ortex_open@4 open
27 _Ortex_out2@12 out2
28 _Ortex_out@8 out
29 _Ortex_setwr2wrdly@8 setwr2wrdly
30 _Ortex_srst@0 srst
31 _Ortex_sts@0 sts
32 Ortex_ext_scan ext_scan
33 Ortex_ext_scanerror ext_scanerror
34 Ortex_ext_devcount ext_devcount
35 Ortex_ext_device ext_device
36 Ortex_ext_buscount ext_buscount
37 Ortex_ext_bus ext_bus
38 Ortex_ext_oskind ext_oskind
39 Ortex_ext_card ext_card
40 Ortex_ext_cardcount ext_cardcount
41 Ortex_ext_cardstatus ext_cardstatus
42 Ortex_ext_scanheaders ext_scanheaders
'
failures=0
fail() {
    echo "check_exports: $*" >&2
    failures=$((failures + 1))
}

dump=$("$objdump" -p "$dll")
base=$(awk '/^Ordinal Base/ {print $3}' <<<"$dump")
[ "$base" = 1 ] || fail "the ordinal base is '$base', not 1"

# "ordinal name" as the name pointer table gives them; its index is the ordinal
# less the base.
actual=$(awk -v base="$base" '
    /^\[Ordinal\/Name Pointer\] Table/ {table = 1; next}
    table && /^\t\[/ {gsub(/[\[\]]/, ""); print $1 + base, $2; next}
    table {exit}' <<<"$dump" | sort -n)
want=$(awk 'NF {print $1, $2}' <<<"$expected" | sort -n)
if [ "$actual" != "$want" ]; then
    fail "the names and ordinals differ from the table (< built, > expected):"
    diff <(echo "$actual") <(echo "$want") >&2 || true
fi

# The sixteen decorated names, in ascending byte order, take 16 to 31.
decorated=$(awk '$1 >= 16 && $1 <= 31 {print $2}' <<<"$want")
[ "$decorated" = "$(LC_ALL=C sort <<<"$decorated")" ] || fail "16-31 are not in byte order"
plain=$(awk '$1 >= 1 && $1 <= 15 {print $2}' <<<"$want")
[ "$plain" = "$(LC_ALL=C sort <<<"$plain")" ] || fail "1-15 are not in byte order"

# Entry points: "ordinal rva" from the export address table; a forwarder would be
# listed as "Forwarder RVA".
grep -q 'Forwarder RVA' <<<"$dump" && fail "an export is forwarded to another DLL"
rvas=$(awk -v base="$base" '
    /^Export Address Table -- Ordinal Base/ {table = 1; next}
    table && /Export RVA/ {sub(/.*\+base\[ */, ""); sub(/\]/, ""); print $1, $2; next}
    table && /^$/ {exit}' <<<"$dump")
pairs=$(while read -r ordinal name operation; do
    if [ -n "$ordinal" ]; then
        echo "$operation $(awk -v o="$ordinal" '$1 == o {print $2}' <<<"$rvas")"
    fi
done <<<"$expected" | sort -u)
operations=$(awk 'NF {print $3}' <<<"$expected" | sort -u | wc -l)
[ "$(wc -l <<<"$pairs")" = "$operations" ] ||
    fail "a plain name and its decorated name are not one entry point: $(tr '\n' ' ' <<<"$pairs")"
[ "$(awk '{print $2}' <<<"$pairs" | sort -u | wc -l)" = "$operations" ] ||
    fail "two operations share an entry point"

# The plain-name .def: "NAME@BYTES @ORDINAL" for each of 1-15.
fromDef=$(awk '$2 ~ /^@/ {sub(/@.*/, "", $1); sub(/@/, "", $2); print $2, $1}' "$plainDef" | sort -n)
[ "$fromDef" = "$(awk '$1 <= 15' <<<"$want")" ] || fail "$plainDef does not list 1-15 as the DLL has them"

# The driver layer, linked at load time, its five calls imported by name.
imports=$(awk '/DLL Name: ZynDrvX32.dll/ {dll = 1; next} dll && /^$/ {exit} dll && NF == 3 {print $3}' <<<"$dump")
for call in InitializeZynDrvX PciCfgRead RemoveZynDrvXDriver MapPhysToLin ShutdownZynDrvX; do
    grep -qx "$call" <<<"$imports" || fail "$call is not imported by name from ZynDrvX32.dll"
done

if [ "$failures" -ne 0 ]; then
    echo "check_exports: $failures checks failed" >&2
    exit 1
fi
echo "check_exports: Ortex_32.dll exports the 31 names at their ordinals and the extension interface from 32"
