# SPDX-License-Identifier: MIT
# Firmware that leaves the memory decoding of functions without a kernel driver off.
firmware=(-bios /usr/share/qemu/qboot.rom)
devices=(-device x-pci-proxy-dev,id=card0,bus=pci.0,addr=4,fd=10)
