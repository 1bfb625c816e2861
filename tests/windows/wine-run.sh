#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CTest's emulator in the Windows build: runs a Windows program under Wine in the
# build's own prefix. The first call starts a persistent wineserver and Wine's
# services with their output on /dev/null: started by a test, they would hold its
# output pipe open and CTest would wait for them. Standard input is /dev/null, so a
# program never waits for a terminal. The server creates the files Wine programs
# make, with modes from the ACL and its umask: 077 keeps a simulated machine's state
# file private to the user, as the Linux build requires of it.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix of the build}"
mkdir -p "$(dirname "$WINEPREFIX")"
{
    flock 9
    umask 077
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        # A new prefix, made by a server that ends with it.
        wineboot -i 9>&- </dev/null >/dev/null 2>&1 || true
        wineserver -w
    fi
    if ! wineserver -k0 2>/dev/null; then
        wineserver -p 9>&- </dev/null >/dev/null 2>&1
        wine cmd /c exit 9>&- </dev/null >/dev/null 2>&1 || true
    fi
} 9>"$WINEPREFIX.lock"
exec wine "$@" </dev/null
