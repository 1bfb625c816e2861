#!/bin/sh
# SPDX-License-Identifier: MIT
# The checks in the guest for one topology. Each prints "CHECK ok NAME" or
# "CHECK FAIL NAME: why"; the exit status is the number of failures.
topology=$1
failures=0
devices=/sys/bus/pci/devices

pass() { echo "CHECK ok $1"; }
fail() {
    echo "CHECK FAIL $1: $2"
    failures=$((failures + 1))
}
expect() {  # NAME EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then pass "$1"; else fail "$1" "expected '$2', got '$3'"; fi
}
contains() {  # NAME PART TEXT
    case "$3" in *"$2"*) pass "$1" ;; *) fail "$1" "no '$2' in '$3'" ;; esac
}
# Runs a command; its standard output in $out, standard error in $err, status in $status.
run() {
    out=$("$@" 2>/tmp/err)
    status=$?
    err=$(cat /tmp/err)
}
# BAR0 of a function as the kernel assigned it, as tarvex list prints it.
bar0() { printf '0x%08x' "$(head -1 "$devices/0000:$1/resource" | cut -d' ' -f1)"; }

# What lspci lists, but for device 31 function 7 (devfn 255), which the scan never
# probes.
run tarvex scan
expect scan-equals-lspci "$(lspci -n | grep -v '^..:1f\.7 ' | sort)" "$(echo "$out" | sort)"

checks=/topologies/$topology.sh
if [ -f "$checks" ]; then
    . "$checks"
else
    fail topology "unknown topology '$topology'"
fi
exit "$failures"
