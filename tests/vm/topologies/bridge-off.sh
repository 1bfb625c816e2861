# SPDX-License-Identifier: MIT
# A q35 PC: a 0101 card on the root bus, and a 494f card behind a PCI Express root
# port (00:05.0) and a PCIe-to-PCI bridge (01:00.0), whose forwarding the guest
# switches off.
machine_type=q35
devices=(
    -device x-pci-proxy-dev,id=card0,bus=pcie.0,addr=4,fd=10
    -device pcie-root-port,id=rp1,chassis=1,bus=pcie.0,addr=5
    -device pcie-pci-bridge,id=pb1,bus=rp1
    -device x-pci-proxy-dev,id=card1,bus=pb1,addr=2,fd=11
)
