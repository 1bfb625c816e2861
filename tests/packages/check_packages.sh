#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages of this build, unpacks them into a throwaway root and
# checks their maintainer scripts there, then runs the tool on the demo machine and
# an application built with pkg-config against the unpacked files.
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "packages: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/debs" >/dev/null) || fail "cpack failed"
version=$("$build/tools/tarvex/tarvex" --version | cut -d' ' -f2)
for package in libortex-32-0 libortex-32-dev tarvex tarvexu; do
    deb=$(ls "$work/debs/${package}_${version}_"*.deb) || fail "no package $package"
    dpkg-deb -x "$deb" "$work/root"
    mkdir -p "$work/control"
    dpkg-deb -e "$deb" "$work/control/$package"
done

# Dependencies: computed from the binaries, and exact between our own packages.
depends() { dpkg-deb -f "$work/debs/$1_${version}_"*.deb Depends; }
for package in libortex-32-dev tarvex tarvexu; do
    depends $package | grep -q "libortex-32-0 (= $version)" || fail "$package does not depend on libortex-32-0 $version"
done
depends libortex-32-0 | grep -q "libc6" || fail "libortex-32-0 has no computed dependencies"
depends tarvexu | grep -q "libqt6widgets6" || fail "tarvexu does not depend on Qt"

# The library's scripts: they parse, make the group, reload udev, and take nothing
# away that a user made.
scripts=$work/control/libortex-32-0
for script in postinst postrm; do sh -n "$scripts/$script" || fail "$script does not parse"; done
grep -q 'addgroup --system tarvex' "$scripts/postinst" || fail "postinst does not make the group tarvex"
grep -q 'udevadm control --reload' "$scripts/postinst" || fail "postinst does not reload udev"
if grep -Eq 'delgroup|deluser|groupdel|rm ' "$scripts/postinst" "$scripts/postrm"; then
    fail "a maintainer script removes something"
fi
grep -q 'ldconfig' "$scripts/triggers" || fail "no ldconfig trigger"
root=$work/root
[ -f "$root/usr/lib/udev/rules.d/60-tarvex.rules" ] || fail "the udev rule is not in libortex-32-0"
for page in tarvex TARVEXU; do [ -f "$root/usr/share/man/man1/$page.1.gz" ] || fail "no man page $page"; done
[ -f "$root/usr/share/applications/tarvexu.desktop" ] || fail "no desktop file"
grep -q '^Icon=tarvexu$' "$root/usr/share/applications/tarvexu.desktop" || fail "the desktop file names no icon"
for size in 16x16 32x32; do
    [ -s "$root/usr/share/icons/hicolor/$size/apps/tarvexu.png" ] || fail "no $size icon"
done

# The unpacked tool and libraries run, the simulator loaded from beside the driver layer.
lib=$root/usr/lib
[ "$("$root/usr/bin/tarvex" --version)" = "tarvex $version" ] || fail "tarvex --version"
listed=$(TARVEX_SIM="$root/usr/share/tarvex/machines/demo.toml" TARVEX_SIM_STATE=private \
    "$root/usr/bin/tarvex" list)
[ "$listed" = "$(printf '0 494f 02:00.0 0xfdfff000\n2 0101 01:00.0 0xfd000000')" ] ||
    fail "tarvex list on the demo machine: $listed"
cc "$source/tests/install/consumer/consumer.c" -o "$work/consumer" \
    $(PKG_CONFIG_PATH="$lib/pkgconfig" pkg-config --cflags --libs ortex) -Wl,-rpath,"$lib"
[ "$(TARVEX_SIM="$root/usr/share/tarvex/machines/demo.toml" TARVEX_SIM_STATE=private "$work/consumer")" = \
    "$(printf '0\n2')" ] || fail "the application built with pkg-config"
echo "packages: $(cd "$work/debs" && ls ./*.deb | tr '\n' ' ')built, unpacked and run"
