#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compares TARVEXU.exe's form under Wine with the Linux build's screenshot of the
# same bench: the Linux TARVEXU saves its window (a first start without the start-up
# wait, on a bench and settings of its own), then the probe reads TARVEXU.exe's form
# from the virtual display and compares the two. Both pictures are left in FOLDER
# (linux.ppm, TARVEXU.exe.ppm). Exits 77 (skipped) without the Linux build's TARVEXU.
# Usage: beside_linux_screenshot.sh LINUX_TARVEXU PROGRAM PROBE FOLDER
set -euo pipefail
linux=$1 program=$2 probe=$3 pictures=$4
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$linux" ]; then
    echo "no Linux build's TARVEXU at $linux (set TARVEX_LINUX_BUILD to a Linux build of this tree): skipped"
    exit 77
fi
mkdir -p "$pictures"
pictures=$(cd "$pictures" && pwd)
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir -m 700 "$folder/runtime"
mkdir -p "$folder/config/Veltrane"
printf '[Settings]\nStart-up%%20Wait=0\n' >"$folder/config/Veltrane/TARVEX_48IO.conf"
rm -f "$pictures/linux.ppm" "$pictures/TARVEXU.exe.ppm"
# Without a display of its own it takes its picture on a virtual one.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$folder/runtime" \
    XDG_CONFIG_HOME="$folder/config" "$linux" --screenshot "$pictures/linux.ppm" 2>&1
windows() { echo "Z:${1//\//\\}"; }
"$here/on_virtual_display.sh" "$program" "$probe" linux-screenshot \
    "$(windows "$pictures/linux.ppm")" "$(windows "$pictures/TARVEXU.exe.ppm")"
