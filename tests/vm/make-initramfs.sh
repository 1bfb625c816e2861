#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Packs the guest's initramfs: busybox, the programs under test and every library
# they load, each at its own absolute path (and named in /usr/local/bin), lspci and
# setpci, the checks and an /init.
#   make-initramfs.sh CACHE OUT PROGRAM...
set -euo pipefail
cache=$1 out=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

chmod 0755 "$root"
mkdir -p "$root"/{bin,sbin,etc,proc,sys,dev,tmp,root,home/tester}
cp "$cache/busybox" "$root/bin/busybox"
cp "$here/guest/init" "$root/init"
cp "$here/guest/checks.sh" "$root/checks.sh"
cp -r "$here/guest/topologies" "$root/topologies"
chmod 0755 "$root/init" "$root/checks.sh"
chmod 1777 "$root/tmp"
printf 'root:x:0:0:root:/root:/bin/sh\ntester:x:1000:1000:tester:/home/tester:/bin/sh\n' >"$root/etc/passwd"
printf 'root:x:0:\ntester:x:1000:\ntarvex:x:1001:tester\n' >"$root/etc/group"

# A program, the libraries the loader finds for it, and the loader, at their paths.
add() {
    local file=$1
    mkdir -p "$root$(dirname "$file")"
    cp -L "$file" "$root$file"
}
mkdir -p "$root/usr/local/bin"
for program in "$@" "$(command -v lspci)" "$(command -v setpci)"; do
    program=$(realpath "$program")
    add "$program"
    ln -sf "$program" "$root/usr/local/bin/$(basename "$program")"
    ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// {print $3} $1 ~ /^\// {print $1}' |
        while read -r lib; do add "$lib"; done
done
(cd "$root" && find . | cpio -o -H newc --quiet | gzip -1) >"$out"
