#!/usr/bin/env bash
# Installs the build into a temporary prefix, then builds an application against it
# twice, through find_package(Ortex) and through pkg-config, and runs both on the
# demo machine.
set -euo pipefail
build=$1 source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
export TARVEX_SIM="$prefix/share/tarvex/machines/demo.toml" TARVEX_SIM_STATE=private
expected=$'0\n2'

cmake -S "$source/tests/install/consumer" -B "$prefix/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$prefix/consumer" >/dev/null
[ "$("$prefix/consumer/consumer")" = "$expected" ] || { echo "find_package consumer failed"; exit 1; }

libdir=$(dirname "$(find "$prefix" -name ortex.pc)")
cc "$source/tests/install/consumer/consumer.c" -o "$prefix/pc-consumer" \
    $(PKG_CONFIG_PATH="$libdir" pkg-config --cflags --libs ortex) -Wl,-rpath,"$(dirname "$libdir")"
[ "$("$prefix/pc-consumer")" = "$expected" ] || { echo "pkg-config consumer failed"; exit 1; }

[ -f "$prefix/lib/udev/rules.d/60-tarvex.rules" ] || { echo "udev rule not installed"; exit 1; }
[ -x "$prefix/bin/tarvex" ] || { echo "tarvex not installed"; exit 1; }
[ -f "$prefix/share/man/man1/tarvex.1" ] || { echo "the man page is not installed"; exit 1; }
bash -n "$prefix/share/bash-completion/completions/tarvex" || { echo "the completion does not parse"; exit 1; }
"$prefix/bin/tarvex" list >/dev/null
echo "install: find_package, pkg-config, udev rule and tarvex in place"
