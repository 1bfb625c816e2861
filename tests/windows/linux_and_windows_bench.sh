#!/usr/bin/env bash
# A Linux process and a Windows process on one machine file see one bench: input
# levels that Linux's `tarvex sim inputs` sets are what Windows' `tarvex.exe get`
# reads, and the other way round, and a card that Linux unplugs is gone for both. The machine file is a copy of its own, so that
# its state is new, and both sides take the same private state folder from
# XDG_RUNTIME_DIR, which Wine passes on to Windows programs.
# Usage: linux_and_windows_bench.sh LINUX_TARVEX WINDOWS_TARVEX MACHINE_FILE
set -euo pipefail
linux=$1 windows=$2 machine=$3
if [ ! -x "$linux" ]; then
    echo "linux_and_windows_bench: no Linux build of tarvex at $linux (the default preset builds it)"
    exit 77
fi
run_windows() { "$(dirname "$0")/wine-run.sh" "$windows" "$@" | tr -d '\r'; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 0700 "$work/runtime"
cp "$machine" "$work/bench.toml"
export TARVEX_SIM=$work/bench.toml TARVEX_SIM_STATE=shared XDG_RUNTIME_DIR=$work/runtime

failures=0
expect() {
    if [ "$2" != "$3" ]; then
        echo "linux_and_windows_bench: $1: got '$2', expected '$3'" >&2
        failures=$((failures + 1))
    fi
}

"$linux" sim inputs 2 J8 0x12 0x34 0x56
expect "Windows reads what Linux set" "$(run_windows get 2 2PA 2PB 2PC)" "0x12 0x34 0x56"
run_windows sim inputs 2 J8 0xab 0xcd 0xef
expect "Linux reads what Windows set" "$("$linux" get 2 2PA 2PB 2PC)" "0xab 0xcd 0xef"
run_windows dir 2 1 out
"$linux" dir 2 2 in
"$linux" set 2 1PA 0x5a
expect "Windows reads Linux's output through the cable" "$(run_windows get 2 2PA)" "0x5a"
expect "and the direction both set" "$(run_windows sim show | awk '$1 == 2 {print $4}')" "direction=0xf0"

# A card that Linux unplugs is gone for Windows too, until a reset.
"$linux" sim unplug 2
expect "Windows lists the card no more" "$(run_windows list)" "0 494f 02:00.0 0xfdfff000"
expect "and shows it unplugged" "$(run_windows sim show | awk '$1 == 2 {print $NF}')" \
    "presence=unplugged"
run_windows sim reset
expect "Linux lists it again after Windows' reset" "$("$linux" list | cut -d' ' -f1 | tr '\n' ' ')" "0 2 "

[ -n "$(ls "$work/runtime"/tarvex-sim-* 2>/dev/null)" ] || { echo "linux_and_windows_bench: no state in the runtime folder" >&2; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] || exit 1
echo "linux_and_windows_bench: one bench for both"
