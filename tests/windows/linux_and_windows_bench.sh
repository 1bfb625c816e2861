#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A Linux process and a Windows process on one machine file see one bench: input
# levels that one side's `tarvex sim inputs` sets are what the other side's `get`
# reads, both ways, both `tarvex sim show` name the one state file, and a card that
# Linux unplugs is gone for both until a reset. The machine file is a copy of its own,
# so that its state is new. Both sides take the state's folder from the Unix
# environment by one rule, with only HOME (which Wine does not pass on to Windows
# programs) or with XDG_CACHE_HOME or XDG_RUNTIME_DIR besides.
# FIRST is the side that makes the state and its folder.
# Usage: linux_and_windows_bench.sh LINUX_TARVEX WINDOWS_TARVEX MACHINE_FILE
#        runtime|cache|home linux|windows
set -euo pipefail
linux=$1 windows=$2 machine=$3 folder=$4 first=$5
if [ ! -x "$linux" ]; then
    echo "linux_and_windows_bench: no Linux build of tarvex at $linux (the default preset builds it)"
    exit 77
fi
run_linux() { "$linux" "$@"; }
run_windows() { "$(dirname "$0")/wine-run.sh" "$windows" "$@" | tr -d '\r'; }
case $first in
    linux) second=windows ;;
    windows) second=linux ;;
    *) echo "linux_and_windows_bench: FIRST is linux or windows, not '$first'" >&2; exit 2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 0700 "$work/home"
cp "$machine" "$work/bench.toml"
unset XDG_RUNTIME_DIR XDG_CACHE_HOME
export TARVEX_SIM=$work/bench.toml TARVEX_SIM_STATE=shared HOME=$work/home
case $folder in
    runtime) mkdir -m 0700 "$work/runtime" && export XDG_RUNTIME_DIR=$work/runtime ;;
    cache) export XDG_CACHE_HOME=$work/cache ;;
    home) ;;
    *) echo "linux_and_windows_bench: the folder is runtime, cache or home, not '$folder'" >&2; exit 2 ;;
esac
expected_folder=${XDG_RUNTIME_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}}

failures=0
expect() {
    if [ "$2" != "$3" ]; then
        echo "linux_and_windows_bench: $1: got '$2', expected '$3'" >&2
        failures=$((failures + 1))
    fi
}

run_$first sim inputs 2 J8 0x12 0x34 0x56
expect "$second reads what $first set" "$(run_$second get 2 2PA 2PB 2PC)" "0x12 0x34 0x56"
run_$second sim inputs 2 J8 0xab 0xcd 0xef
expect "$first reads what $second set" "$(run_$first get 2 2PA 2PB 2PC)" "0xab 0xcd 0xef"
run_windows dir 2 1 out
run_linux dir 2 2 in
run_linux set 2 1PA 0x5a
expect "Windows reads Linux's output through the cable" "$(run_windows get 2 2PA)" "0x5a"
expect "and the direction both set" "$(run_windows sim show | awk '$1 == 2 {print $4}')" "direction=0xf0"

# One file, named by both: the Windows name is the Unix one on drive Z:.
state=$(ls "$expected_folder"/tarvex-sim-* 2>/dev/null || true)
if [ "$(wc -w <<<"$state")" != 1 ]; then
    echo "linux_and_windows_bench: not one state in $expected_folder: '$state'" >&2
    failures=$((failures + 1))
fi
expect "Linux's sim show names the state" "$(run_linux sim show | head -n 1)" "state $state"
expect "Windows' sim show names it on Z:" "$(run_windows sim show | head -n 1)" "state Z:${state//\//\\}"
expect "the state's folder is the user's alone" "$(stat -c %a "$expected_folder")" 700

# A card that Linux unplugs is gone for Windows too, until a reset.
run_linux sim unplug 2
expect "Windows lists the card no more" "$(run_windows list)" "0 494f 02:00.0 0xfdfff000"
expect "and shows it unplugged" "$(run_windows sim show | awk '$1 == 2 {print $NF}')" \
    "presence=unplugged"
run_windows sim reset
expect "Linux lists it again after Windows' reset" "$(run_linux list | cut -d' ' -f1 | tr '\n' ' ')" "0 2 "

[ "$failures" -eq 0 ] || exit 1
echo "linux_and_windows_bench: one bench for both, in $expected_folder"
