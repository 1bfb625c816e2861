# SPDX-License-Identifier: MIT
# Cards that go away while tarvex monitor watches them, each when the guest says it
# watches: card 0 on bus 0 is hot-unplugged through ACPI (device_del on QEMU's
# monitor), then card 1 stops answering (tarvex-qemu-cards closes its socket, as
# its end would).
qemu_monitor=$work/$topology.monitor
rm -f "$qemu_monitor.in" "$qemu_monitor.out" "$work/$topology.pid"
mkfifo "$qemu_monitor.in" "$qemu_monitor.out"
devices=(
    -device x-pci-proxy-dev,id=card0,bus=pci.0,addr=4,fd=10
    -device x-pci-proxy-dev,id=card1,bus=pci.0,addr=5,fd=11
    -monitor "pipe:$qemu_monitor"
    -pidfile "$work/$topology.pid"
)

during_boot() {
    await_console "TARVEX-VM-GO unplug card0" || return 0
    echo "device_del card0" >"$qemu_monitor.in"
    await_console "TARVEX-VM-GO silence card1" || return 0
    # QEMU's parent serves the cards.
    kill -USR1 "$(ps -o ppid= -p "$(cat "$work/$topology.pid")")"
}
