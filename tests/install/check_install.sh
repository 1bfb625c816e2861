#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix, then builds an application on ortex.h
# alone against it twice, through find_package(Ortex) and through pkg-config, and
# runs both on the demo machine. The installed card library must need no simulator,
# the driver layer's extension header must compile with what it includes, and every
# installed piece must give the same version.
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

# The CMake package takes a request for an earlier or the same minor version of the
# major version 0, and no other major version.
mkdir -p "$prefix/probe"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(probe LANGUAGES NONE)\nfind_package(Ortex ${wanted} QUIET)\nif(NOT Ortex_FOUND)\n  message(FATAL_ERROR "refused")\nendif()\n' \
    >"$prefix/probe/CMakeLists.txt"
for request in 0.0:yes 0.1:yes 0.1.0:yes 1.0:no; do
    found=no
    cmake -S "$prefix/probe" -B "$prefix/probe/build-${request%:*}" -Dwanted="${request%:*}" \
        -DCMAKE_PREFIX_PATH="$prefix" >/dev/null 2>&1 && found=yes
    [ "$found" = "${request#*:}" ] || { echo "find_package(Ortex ${request%:*}) found: $found"; exit 1; }
done
# The simulator is loaded, never linked: no linker name, no CMake target.
[ ! -e "$(find "$prefix" -name libTarvexSim.so | head -1)" ] || { echo "libTarvexSim.so is installed"; exit 1; }
if grep -rq TarvexSim "$prefix"/lib*/cmake/Ortex/; then echo "the CMake package names TarvexSim"; exit 1; fi

# The driver layer's extension header compiles on its own, with what it includes.
echo '#include <zyndrvx_ext.h>' | cc -fsyntax-only -Werror -I"$prefix/include" -x c - ||
    { echo "the installed zyndrvx_ext.h does not compile on its own"; exit 1; }

libdir=$(dirname "$(find "$prefix" -name ortex.pc)")
cc "$source/tests/install/consumer/consumer.c" -o "$prefix/pc-consumer" \
    $(PKG_CONFIG_PATH="$libdir" pkg-config --cflags --libs ortex) -Wl,-rpath,"$(dirname "$libdir")"
[ "$("$prefix/pc-consumer")" = "$expected" ] || { echo "pkg-config consumer failed"; exit 1; }

lib=$(dirname "$libdir")
if ldd "$lib/libOrtex_32.so" | grep -Eiq 'TarvexSim|toml'; then
    echo "libOrtex_32.so needs the simulator at load time:"; ldd "$lib/libOrtex_32.so"; exit 1
fi
pc_libs=$(PKG_CONFIG_PATH="$libdir" pkg-config --libs ortex)
case "$pc_libs" in *TarvexSim*|*ZynDrvX32*) echo "pkg-config links more than Ortex_32: $pc_libs"; exit 1;; esac

version=$(PKG_CONFIG_PATH="$libdir" pkg-config --modversion ortex)
[ "$("$prefix/bin/tarvex" --version)" = "tarvex $version" ] || { echo "tarvex --version is not $version"; exit 1; }
for name in Ortex_32 ZynDrvX32 TarvexSim; do
    [ -f "$lib/lib$name.so.$version" ] || { echo "lib$name.so.$version is not installed"; exit 1; }
done
grep -q "PACKAGE_VERSION \"$version\"" "$lib/cmake/Ortex/OrtexConfigVersion.cmake" ||
    { echo "the CMake package is not version $version"; exit 1; }
zgrep -q "\"tarvex $version\"" "$prefix/share/man/man1/tarvex.1.gz" || { echo "the man page is not of $version"; exit 1; }

[ -f "$prefix/lib/udev/rules.d/60-tarvex.rules" ] || { echo "udev rule not installed"; exit 1; }
[ -x "$prefix/bin/tarvex" ] || { echo "tarvex not installed"; exit 1; }
[ -f "$prefix/share/man/man1/tarvex.1.gz" ] || { echo "the man page is not installed"; exit 1; }
bash -n "$prefix/share/bash-completion/completions/tarvex" || { echo "the completion does not parse"; exit 1; }
"$prefix/bin/tarvex" list >/dev/null
echo "install: find_package, pkg-config, udev rule and tarvex $version in place, no simulator in libOrtex_32.so"
