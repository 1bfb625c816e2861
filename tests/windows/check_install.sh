#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Windows build into a temporary prefix and builds the C application on
# the installed ortex.h and import library, then runs it from the prefix's bin on
# the installed demo machine; the driver layer's extension header must compile with
# what it includes. The installed DLLs must need nothing but Windows' own
# DLLs and each other: no runtime DLL of the compiler, no simulator at load time.
# Usage: check_install.sh BUILD SOURCE C_COMPILER OBJDUMP
set -euo pipefail
build=$1 source=$2 cc=$3 objdump=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
"$cc" -Wall -Wextra -Werror -I"$prefix/include" "$source/tests/windows/c_client.c" \
    -L"$prefix/lib" -lOrtex_32 -o "$prefix/bin/c_client.exe"
echo '#include <zyndrvx_ext.h>' | "$cc" -fsyntax-only -Werror -I"$prefix/include" -x c - ||
    { echo "the installed zyndrvx_ext.h does not compile on its own"; exit 1; }
output=$("$source/tests/windows/wine-run.sh" "$prefix/bin/c_client.exe" \
    "$prefix/share/tarvex/machines/demo.toml" | tr -d '\r')
grep -qx 'all checks passed' <<<"$output" || { echo "the installed application failed:"; echo "$output"; exit 1; }

allowed='^(KERNEL32|ADVAPI32|msvcrt|ZynDrvX32)\.dll$'
for dll in Ortex_32 ZynDrvX32 TarvexSim; do
    needs=$("$objdump" -p "$prefix/bin/$dll.dll" | awk '/DLL Name:/ {print $3}')
    if grep -Evq "$allowed" <<<"$needs"; then
        echo "$dll.dll needs more than Windows' own DLLs: $(tr '\n' ' ' <<<"$needs")"
        exit 1
    fi
done
for file in lib/libOrtex_32.dll.a lib/libOrtex_32_plain.a lib/libZynDrvX32.dll.a lib/Ortex_32.def \
    lib/Ortex_32_plain.def bin/tarvex.exe include/ortex.h include/zyndrvx_ext.h include/tarvex_registry.h; do
    [ -f "$prefix/$file" ] || { echo "$file is not installed"; exit 1; }
done
echo "install: the C application builds and runs on the installed DLLs, which need only Windows' own"
