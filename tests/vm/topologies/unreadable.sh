# SPDX-License-Identifier: MIT
# A 0101 card and an edu device on bus 0, and a 494f card behind a bridge: the
# guest closes the config files of the first card, of edu and of the bridge to users.
devices=(
    -device pci-bridge,id=b1,chassis_nr=1,bus=pci.0,addr=3
    -device x-pci-proxy-dev,id=card0,bus=pci.0,addr=4,fd=10
    -device edu,bus=pci.0,addr=5
    -device x-pci-proxy-dev,id=card1,bus=b1,addr=2,fd=11
)
