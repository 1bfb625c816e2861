#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Windows build into DIR/prefix and builds msvc_client.exe there as an
# MSVC-rule toolchain does: clang for i686-pc-windows-msvc, then lld-link with its
# defaults (/safeseh among them) against the installed Ortex_32.lib and a
# kernel32.lib that llvm-dlltool makes from kernel32.def. Prints each command.
# Usage: build_msvc_client.sh BUILD DIR CLANG LLD_LINK LLVM_DLLTOOL
set -euo pipefail
build=$1 dir=$2 clang=$3 lld_link=$4 dlltool=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$dir"
mkdir -p "$dir"
cmake --install "$build" --prefix "$dir/prefix" >/dev/null
[ -f "$dir/prefix/lib/Ortex_32.lib" ] || { echo "Ortex_32.lib is not installed"; exit 1; }
cd "$dir"
set -x
"$dlltool" -m i386 -k -d "$here/kernel32.def" -l kernel32.lib
"$clang" --target=i686-pc-windows-msvc -ffreestanding -Wall -Wextra -Werror \
    -Iprefix/include -c "$here/msvc_client.c" -o msvc_client.obj
"$lld_link" /entry:start /subsystem:console msvc_client.obj prefix/lib/Ortex_32.lib kernel32.lib \
    /out:prefix/bin/msvc_client.exe
