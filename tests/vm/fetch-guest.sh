#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fetches the guest's kernel and busybox from Debian's packages into CACHE, once:
# only vmlinuz and the static busybox are taken out; nothing is installed.
set -euo pipefail
cache=$1
mkdir -p "$cache"
cd "$cache"
[ -s vmlinuz ] && [ -s busybox ] && exit 0
image=$(apt-cache depends linux-image-cloud-amd64 | awk '/Depends: linux-image-/ {print $2; exit}')
[ -n "$image" ] || { echo "fetch-guest: no cloud kernel package (run apt-get update)" >&2; exit 1; }
rm -rf download && mkdir download && cd download
apt-get download "$image" busybox-static >/dev/null 2>&1 ||
    { echo "fetch-guest: cannot download $image and busybox-static" >&2; exit 1; }
dpkg-deb --fsys-tarfile ./"$image"_*.deb | tar -x --wildcards './boot/vmlinuz-*'
dpkg-deb --fsys-tarfile ./busybox-static_*.deb | tar -x ./bin/busybox
mv boot/vmlinuz-* ../vmlinuz
mv bin/busybox ../busybox
cd .. && rm -rf download
echo "fetch-guest: $image and busybox-static in $cache"
