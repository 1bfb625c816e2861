#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows program and a probe of it under Wine on a virtual display of its own:
# Xvfb of SCREEN (1024x768 unless set) with a window manager. Wine's desktop belongs to the display its
# server session started with, so these runs have a prefix and a session of their own
# (the build's prefix with "-windows" after it), ended when the run ends. In it "MS
# Shell Dlg" is the font the Qt build's dialogs use, DejaVu Sans Condensed: Wine's
# own stand-in for it has other base units than the Windows font. The program runs in
# the background, on no settings (but a "Start-up Wait" of START_UP_WAIT_MS when that
# is set) and on a bench of its own (XDG_RUNTIME_DIR is the run's folder, where the
# state of TARVEX_SIM's machine goes); the probe's status is the test's, and the
# program must end within 10 s after it, with PROGRAM_STATUS when that is set. The
# program's arguments are PROGRAM_ARGUMENT when that is set. Exits 77 (skipped) without Xvfb or a window
# manager.
# Usage: on_virtual_display.sh PROGRAM PROBE [PROBE ARGUMENTS...]
set -euo pipefail
program=$1 probe=$2
shift 2
here=$(cd "$(dirname "$0")/.." && pwd)
command -v Xvfb >/dev/null && command -v openbox >/dev/null || {
    echo "no Xvfb or openbox: skipped"
    exit 77
}
folder=$(mktemp -d)
pids=()
export WINEPREFIX="$WINEPREFIX-windows"
cleanup() {
    wineserver -k 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$folder"
}
trap cleanup EXIT

exec 5>"$folder/display"
Xvfb -displayfd 5 -screen 0 "${SCREEN:-1024x768}x24" -nolisten tcp >"$folder/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$folder/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$folder/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
"$here/wine-run.sh" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v 'MS Shell Dlg' /d 'DejaVu Sans Condensed' /f >/dev/null
# Every run is a first start: no settings yet.
"$here/wine-run.sh" reg delete 'HKCU\Software\Veltrane' /f >/dev/null 2>&1 || true
if [ -n "${START_UP_WAIT_MS:-}" ]; then
    "$here/wine-run.sh" reg add 'HKCU\Software\Veltrane\TARVEX_48IO\Settings' \
        /v 'Start-up Wait' /t REG_DWORD /d "$START_UP_WAIT_MS" /f >/dev/null
fi
export XDG_RUNTIME_DIR=$folder

"$here/wine-run.sh" "$program" ${PROGRAM_ARGUMENT:+"$PROGRAM_ARGUMENT"} >"$folder/program.log" 2>&1 &
program_pid=$!
status=0
"$here/wine-run.sh" "$probe" "$@" || status=$?
for _ in $(seq 200); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$program_pid" 2>/dev/null; then
    echo "the program did not end after the probe" >&2
    kill "$program_pid"
    status=1
elif [ -n "${PROGRAM_STATUS:-}" ]; then
    program_status=0
    wait "$program_pid" || program_status=$?
    if [ "$program_status" != "$PROGRAM_STATUS" ]; then
        echo "the program ended with status $program_status, not $PROGRAM_STATUS" >&2
        status=1
    fi
fi
cat "$folder/program.log"
exit "$status"
