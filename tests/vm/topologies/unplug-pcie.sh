# SPDX-License-Identifier: MIT
# A card behind a PCI Express root port of a q35 machine, hot-unplugged by the
# port's native hotplug (device_del on QEMU's monitor presses its attention
# button) while tarvex monitor watches it.
machine_type=q35
qemu_monitor=$work/$topology.monitor
rm -f "$qemu_monitor.in" "$qemu_monitor.out"
mkfifo "$qemu_monitor.in" "$qemu_monitor.out"
devices=(
    -global ICH9-LPC.acpi-pci-hotplug-with-bridge-support=off
    -device pcie-root-port,id=rp1,bus=pcie.0,addr=4,chassis=1,slot=1
    -device x-pci-proxy-dev,id=card0,bus=rp1,addr=0,fd=10
    -monitor "pipe:$qemu_monitor"
)

during_boot() {
    await_console "TARVEX-VM-GO unplug card2" || return 0
    echo "device_del card0" >"$qemu_monitor.in"
}
