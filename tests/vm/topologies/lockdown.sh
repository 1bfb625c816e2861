# SPDX-License-Identifier: MIT
# A locked-down kernel, which refuses to map BARs from user space.
append="lockdown=integrity"
devices=(-device x-pci-proxy-dev,id=card0,bus=pci.0,addr=4,fd=10)
