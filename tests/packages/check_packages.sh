#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages with dpkg-buildpackage from a copy of the tracked tree,
# checks them with lintian, installs them with apt in a throwaway Debian root made by
# debootstrap from the mirror the host's apt uses, and there runs the tool, the
# utility, the Python package and a C program built with pkg-config from the
# installed files. Then a library of the next minor version goes over it: apt must
# keep every package, and the program built against this one must still run. Last,
# piuparts installs and purges the next version, and upgrades to it from this build.
#
#   check_packages.sh WORK SOURCE
#
# WORK keeps the base root and the downloaded packages between runs.
set -euo pipefail
work=$(realpath -m "$1") source=$2
fail() { echo "packages: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "packages: needs root for the throwaway root (chroot)"; exit 77; }
git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    { echo "packages: not a git checkout, no tracked tree to build"; exit 77; }
export PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive
unset PYTHONPATH PYTHONHOME
mkdir -p "$work"
root=$work/root
trap 'rm -rf "$root"' EXIT

# The packages, from the tracked files alone, as a fresh clone has them.
rm -rf "$work/tree" "$work/debs" "$root"
mkdir -p "$work/tree/src" "$work/debs"
git -C "$source" ls-files -z | (cd "$source" && tar --null -T - -cf -) | tar -xf - -C "$work/tree/src"
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
(cd "$work/tree/src" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) \
    >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; fail "dpkg-buildpackage failed (build.log)"; }
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
upstream=${version%-*}
mv "$work/tree/"*.deb "$work/tree/"*.changes "$work/tree/"*.buildinfo "$work/debs/"
changes=$work/debs/tarvex_${version}_$(dpkg --print-architecture).changes

lintian --pedantic --fail-on error,warning,info,pedantic "$changes" >"$work/lintian.txt" 2>&1 ||
    { cat "$work/lintian.txt"; fail "lintian finds more than debian/*.lintian-overrides allow"; }

deb() { echo "$work/debs/$1_${version}_"*.deb; }
field() { dpkg-deb -f $(deb "$1") "$2"; }
for package in libortex-32-0 libortex-32-dev tarvex tarvexu tarvex-udev python3-ortex; do
    [ -f $(deb $package) ] || fail "no package $package"
done
for package in libortex-32-0 tarvex tarvexu; do
    [ -f $(deb $package-dbgsym) ] || fail "no debug symbols of $package"
done
[ "$(field libortex-32-0 Section)" = libs ] || fail "libortex-32-0 is not in the section libs"
[ "$(field libortex-32-0 Multi-Arch)" = same ] || fail "libortex-32-0 is not Multi-Arch: same"
[[ "$(field libortex-32-0 Recommends)" == *tarvex-udev* ]] || fail "libortex-32-0 does not recommend tarvex-udev"
for package in tarvex tarvexu; do
    [[ "$(field $package Depends)" == *"libortex-32-0 (>= $upstream)"* ]] ||
        fail "$package does not depend on libortex-32-0 (>= $upstream)"
done
for package in libortex-32-0 tarvex tarvexu tarvex-udev; do
    listing=$(dpkg-deb -c $(deb $package))
    grep -q "/usr/share/doc/$package/README.Debian\$" <<<"$listing" ||
        fail "$package has no README.Debian"
done
# The next SONAME's library must install beside this one: nothing outside the
# multiarch folder and the package's own documentation.
if dpkg-deb -c $(deb libortex-32-0) | awk '{print $6}' | grep -v '/$' |
    grep -Ev "^\./usr/(lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)|share/(doc|lintian/overrides)/libortex-32-0)(/|$)"; then
    fail "libortex-32-0 holds files that the next SONAME's package would hold too"
fi

# A throwaway root from the mirror: the base is kept, each run works on a copy.
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list)
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
if [ ! -x "$work/base/usr/bin/apt-get" ]; then
    rm -rf "$work/base"
    debootstrap --variant=minbase "$suite" "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
        { tail -20 "$work/debootstrap.log"; fail "debootstrap from $mirror failed"; }
fi
cp -a "$work/base" "$root"
cp /etc/resolv.conf "$root/etc/"
mkdir -p "$work/apt-cache" "$root/tmp/debs"
cp -a "$work/apt-cache/." "$root/var/cache/apt/archives/"
cp "$work/debs/"*.deb "$source/tests/install/consumer/consumer.c" "$source/docs/examples/python/loopback.py" \
    "$root/tmp/debs/"
inside() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive TARVEX_SIM=/usr/share/tarvex/machines/demo.toml \
        TARVEX_SIM_STATE=private sh -ec "$1"
}
ours=$(printf "./%s_${version}_*.deb " libortex-32-0 libortex-32-dev tarvex tarvexu tarvex-udev python3-ortex)
inside "apt-get update -qq && cd /tmp/debs &&
    apt-get install -y -q --no-install-recommends $ours gcc libc6-dev pkgconf" >"$work/install.log" 2>&1 ||
    { tail -30 "$work/install.log"; fail "apt-get install in the throwaway root failed"; }
cp -a "$root/var/cache/apt/archives/"*.deb "$work/apt-cache/" 2>/dev/null || true

grep -q 'adduser USER tarvex' "$work/install.log" || fail "the postinst does not say how to join the group"
grep -q 'next login' "$work/install.log" || fail "the postinst does not say that a new login is needed"
inside 'getent group tarvex >/dev/null' || fail "no group tarvex after the install"
[ "$(inside 'tarvex --version')" = "tarvex $upstream" ] || fail "tarvex --version"
listed=$(inside 'tarvex list')
[ "$listed" = "$(printf '0 494f 02:00.0 0xfdfff000\n2 0101 01:00.0 0xfd000000')" ] ||
    fail "tarvex list on the demo machine: $listed"
inside 'tarvex sim show >/dev/null' || fail "tarvex sim: the module of the sim commands does not load"
inside 'QT_QPA_PLATFORM=offscreen TARVEXU --version >/dev/null' || fail "TARVEXU --version"
flags=$(inside 'pkg-config --cflags --libs ortex' | sed 's/ *$//')
[ "$flags" = "-lOrtex_32" ] || fail "pkg-config --cflags --libs ortex gives '$flags', not -lOrtex_32"
inside 'cd /tmp/debs && cc consumer.c $(pkg-config --cflags --libs ortex) -o consumer' ||
    fail "the application does not build with pkg-config"
[ "$(inside /tmp/debs/consumer)" = "$(printf '0\n2')" ] || fail "the application built with pkg-config"
[[ "$(inside 'python3 /tmp/debs/loopback.py')" == *"loopback: PASS"* ]] || fail "the Python package's loopback"

# The next minor version, repacked from this build, goes over it: the library and
# its development files with apt, and every package with piuparts below.
next=${upstream%.*}.$((${upstream##*.} + 1))-1
rm -rf "$work/next" && mkdir -p "$work/next"
for package in libortex-32-0 libortex-32-dev tarvex tarvexu tarvex-udev python3-ortex; do
    rm -rf "$work/repack"
    dpkg-deb -R $(deb $package) "$work/repack"
    sed -i -e "s/^Version: $version\$/Version: $next/" \
        -e "s/libortex-32-0 (= $version)/libortex-32-0 (= $next)/" "$work/repack/DEBIAN/control"
    dpkg-deb -b "$work/repack" "$work/next/${package}_${next}_next.deb" >/dev/null
done
cp "$work/next/libortex-32-0_${next}_next.deb" "$work/next/libortex-32-dev_${next}_next.deb" "$root/tmp/debs/"
inside "cd /tmp/debs && apt-get install -y -q ./libortex-32-0_${next}_next.deb ./libortex-32-dev_${next}_next.deb" \
    >"$work/upgrade.log" 2>&1 || { tail -30 "$work/upgrade.log"; fail "apt-get install of $next failed"; }
if grep -q 'REMOVED' "$work/upgrade.log"; then cat "$work/upgrade.log"; fail "$next removes packages"; fi
[ "$(inside 'dpkg-query -W -f "\${Version}" libortex-32-0')" = "$next" ] || fail "libortex-32-0 is not $next"
for package in tarvex tarvexu tarvex-udev python3-ortex; do
    [ "$(inside "dpkg-query -W -f '\${Status}' $package")" = "install ok installed" ] ||
        fail "$package is gone after the library's $next"
done
[ "$(inside /tmp/debs/consumer)" = "$(printf '0\n2')" ] || fail "the application does not run on $next"

# Purged, nothing of ours stays but the group, which users may be members of.
inside 'apt-get purge -y -q libortex-32-0 tarvex-udev' >"$work/purge.log" 2>&1 ||
    { tail -20 "$work/purge.log"; fail "apt-get purge failed"; }
left=$(inside 'ls /usr/lib/udev/rules.d/60-tarvex.rules /usr/bin/tarvex /usr/share/tarvex 2>/dev/null || true')
[ -z "$left" ] || fail "left after the purge: $left"
inside 'getent group tarvex >/dev/null' || fail "the purge removed the group tarvex"
# piuparts: the next version installed and purged, and installed over this build
# (served to it as a repository) and purged, leaving nothing behind.
[ -f "$work/base.tgz" ] || tar -czf "$work/base.tgz" -C "$work/base" .
(cd "$work/debs" && dpkg-scanpackages . /dev/null >Packages 2>/dev/null)
piuparts -b "$work/base.tgz" -d "$suite" -m "$mirror" --bindmount "$work/debs" \
    --extra-repo "deb [trusted=yes] file://$work/debs ./" -l "$work/piuparts.log" \
    "$work/next/"*.deb >/dev/null 2>&1 || { grep -E 'ERROR|FAIL' "$work/piuparts.log" | head -20; fail "piuparts fails (piuparts.log)"; }
grep -q 'PASS: Installation, upgrade and purging tests' "$work/piuparts.log" ||
    fail "piuparts did not test the upgrade from this build"
rm -rf "$work/tree" "$work/repack"
echo "packages: $(cd "$work/debs" && ls ./*.deb | wc -l) packages built, lintian clean," \
    "installed, run, upgraded to $next and purged; piuparts passes"
