# SPDX-License-Identifier: MIT
# A 0101 card on bus 0, a 494f card behind two bridges beside a multifunction
# device with gaps, and a 0101 card behind a bridge on a second root bus.
devices=(
    -device pci-bridge,id=b1,chassis_nr=1,bus=pci.0,addr=3
    -device pci-bridge,id=b2,chassis_nr=2,bus=b1,addr=1
    -device x-pci-proxy-dev,id=card0,bus=pci.0,addr=4,fd=10
    -device x-pci-proxy-dev,id=card1,bus=b2,addr=2,fd=11
    -device pci-testdev,bus=b2,addr=5.0,multifunction=on
    -device edu,bus=b2,addr=5.3
    -device pxb,id=pxb1,bus_nr=0x40,bus=pci.0,addr=8
    -device pci-bridge,id=b3,chassis_nr=3,bus=pxb1,addr=1
    -device x-pci-proxy-dev,id=card2,bus=b3,addr=1,fd=12
)

host_checks() {
    # The third card was written twice and its port read once, by the guest's checks.
    local stores loads
    stores=$(awk '$1 == 2 && $2 == "store"' "$trace" | tr '\n' ';')
    [ "$stores" = "2 store 0x018 1 0x70;2 store 0x004 1 0x3c;" ]; host each-store-once $? "$stores"
    loads=$(awk '$1 == 2 && $2 == "load" && $3 == "0x004"' "$trace" | wc -l)
    [ "$loads" -eq 1 ]; host each-load-once $? "$loads loads of 1PB"
}
