#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Boots one topology under QEMU with the TARVEX cards of its machine file served
# by the simulator's card model, takes the guest's checks and verdict from the
# console, and checks on the host that every access of a card's window was
# byte-wide, at a register's offset, and made exactly as often as asked.
#   run-vm.sh TOPOLOGY BUILD CACHE WORK
set -euo pipefail
topology=$1 build=$2 cache=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
command -v qemu-system-x86_64 >/dev/null || { echo "run-vm: qemu-system-x86_64 is not installed"; exit 77; }

machine=$here/topologies/$topology.toml
[ -f "$machine" ] || { echo "run-vm: unknown topology $topology"; exit 2; }
console=$work/$topology.console trace=$work/$topology.trace
# What a topology's file may set: QEMU's machine, firmware, kernel arguments and
# devices; during_boot, run in the background while QEMU runs (it may watch
# $console); and host_checks, run on the host after the guest's verdict.
machine_type=pc firmware=() append="" devices=()
during_boot() { :; }
host_checks() { :; }
# For during_boot: waits up to 200 s for a console line that matches.
await_console() {
    local i
    for ((i = 0; i < 2000; i++)); do
        grep -aq "$1" "$console" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
. "$here/topologies/$topology.sh"

rm -f "$console"
start=$(date +%s%N)
during_boot &
helper=$!
timeout 240 "$build/sim/tarvex-qemu-cards" --machine "$machine" --trace "$trace" -- \
    qemu-system-x86_64 -machine "$machine_type",accel=tcg -cpu max -smp 1 -m 512 \
    -object memory-backend-memfd,id=ram,size=512M,share=on -machine memory-backend=ram \
    -nodefaults -no-reboot -display none -serial stdio "${firmware[@]}" \
    -kernel "$cache/vmlinuz" -initrd "$work/initramfs.gz" \
    -append "console=ttyS0 panic=-1 quiet tarvex.topology=$topology $append" \
    "${devices[@]}" >"$console" 2>&1 || true
kill "$helper" 2>/dev/null || true
wait "$helper" 2>/dev/null || true
milliseconds=$((($(date +%s%N) - start) / 1000000))
grep -a '^CHECK ' "$console" || true
verdict=$(grep -a -o 'TARVEX-VM-VERDICT [0-9]*' "$console" | cut -d' ' -f2 || true)
echo "run-vm: $topology booted to its verdict in $milliseconds ms"
if [ -z "$verdict" ]; then
    echo "run-vm: no verdict from the guest; its console:"
    cat "$console"
    exit 1
fi

failures=$verdict
host() {  # NAME CONDITION-STATUS [WHY]
    if [ "$2" -eq 0 ]; then echo "CHECK ok host-$1"; else echo "CHECK FAIL host-$1: $3"; failures=$((failures + 1)); fi
}
# Every access one byte wide, at 4 * n of a register.
odd=$(awk '$4 != 1 || substr($3, length($3)) !~ /[048c]/' "$trace" | head -3)
[ -z "$odd" ]; host byte-wide-at-registers $? "$odd"
echo "run-vm: $(wc -l <"$trace") accesses of the cards' windows"
host_checks
exit $((failures > 0))
