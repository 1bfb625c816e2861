#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the README's C example, docs/examples/loopback.c, the two ways the README
# gives: against the build tree, and with pkg-config after an install (here into a
# temporary prefix). Each must print what the README says on the demo bench.
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TARVEX_SIM_STATE=private
expected="2PA reads 0x5A"
example=$source/docs/examples/loopback.c

cc "$example" -I"$source/cardlib/include" -L"$build/lib" -lOrtex_32 -Wl,-rpath,"$build/lib" \
    -o "$work/loopback"
output=$(TARVEX_SIM="$source/sim/machines/demo.toml" "$work/loopback")
[ "$output" = "$expected" ] || { echo "against the build tree: '$output', not '$expected'"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
libdir=$(dirname "$(find "$work/prefix" -name ortex.pc)")
cc "$example" $(PKG_CONFIG_PATH="$libdir" pkg-config --cflags --libs ortex) \
    -Wl,-rpath,"$(dirname "$libdir")" -o "$work/loopback-installed"
output=$(TARVEX_SIM="$work/prefix/share/tarvex/machines/demo.toml" "$work/loopback-installed")
[ "$output" = "$expected" ] || { echo "with pkg-config: '$output', not '$expected'"; exit 1; }
echo "example: '$expected' against the build tree and after an install"
