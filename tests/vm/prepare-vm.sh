#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fetches the guest's kernel and busybox (once) and packs the initramfs of this build.
#   prepare-vm.sh CACHE WORK PROGRAM...
set -euo pipefail
cache=$1 work=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
command -v qemu-system-x86_64 >/dev/null || { echo "prepare-vm: qemu-system-x86_64 is not installed"; exit 77; }
"$here/fetch-guest.sh" "$cache"
mkdir -p "$work"
"$here/make-initramfs.sh" "$cache" "$work/initramfs.gz" "$@"
echo "prepare-vm: $(du -h "$work/initramfs.gz" | cut -f1) initramfs"
