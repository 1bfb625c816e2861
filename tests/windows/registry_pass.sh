#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The registry pass on Wine's real registry, for one layout: imports LAYOUT.reg into
# the build's prefix, makes Wine report that version of Windows to a copy of
# tarvex.exe of its own, and compares what `scan --verbose` says of the two cards of
# registry/machine.toml with LAYOUT.expected.
# Usage: registry_pass.sh TARVEX_EXE LAYOUT (win98, winxp or win7)
set -euo pipefail
tarvex=$1 layout=$2
here=$(cd "$(dirname "$0")" && pwd)
run() { "$here/wine-run.sh" "$@"; }

program="$(dirname "$tarvex")/tarvex-registry-$layout.exe"
cp "$tarvex" "$program"
run reg add "HKCU\\Software\\Wine\\AppDefaults\\$(basename "$program")" /v Version /d "$layout" /f >/dev/null
# HKEY_DYN_DATA lives only as long as the wineserver: imported in the session.
run regedit /S "$(winepath -w "$here/registry/$layout.reg" 2>/dev/null)"

actual=$(TARVEX_SIM=$here/registry/machine.toml TARVEX_SIM_STATE=private run "$program" scan --verbose |
    tr -d '\r' |
    awk '/^[0-9a-f][0-9a-f]:/ {address = $1; next}
         address ~ /^01:0[01]\.0$/ && /^\t(Description|Hardware key|Enum key|Class GUID|Not in the registry)/ {
             sub(/^\t/, ""); print address, $0 }')
if [ "$actual" != "$(cat "$here/registry/$layout.expected")" ]; then
    echo "registry_pass: $layout: the records differ (< read, > expected):" >&2
    diff <(echo "$actual") "$here/registry/$layout.expected" >&2 || true
    exit 1
fi
echo "registry_pass: $layout: the records as expected"
