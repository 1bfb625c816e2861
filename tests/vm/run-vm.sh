#!/usr/bin/env bash
# Boots one topology under QEMU with the TARVEX cards of its machine file served
# by the simulator's card model, takes the guest's checks and verdict from the
# console, and checks on the host that every access of a card's window was
# byte-wide, at a register's offset, and made exactly as often as asked.
#   run-vm.sh TOPOLOGY BUILD CACHE WORK
set -euo pipefail
topology=$1 build=$2 cache=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
command -v qemu-system-x86_64 >/dev/null || { echo "run-vm: qemu-system-x86_64 is not installed"; exit 77; }

machine=$here/topologies/$topology.toml
firmware=() append=""
case $topology in
tree)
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
    ;;
decoding-off)
    firmware=(-bios /usr/share/qemu/qboot.rom)
    devices=(-device x-pci-proxy-dev,id=card0,bus=pci.0,addr=4,fd=10)
    ;;
lockdown)
    append="lockdown=integrity"
    devices=(-device x-pci-proxy-dev,id=card0,bus=pci.0,addr=4,fd=10)
    ;;
*)
    echo "run-vm: unknown topology $topology"
    exit 2
    ;;
esac

console=$work/$topology.console trace=$work/$topology.trace
start=$(date +%s%N)
timeout 240 "$build/sim/tarvex-qemu-cards" --machine "$machine" --trace "$trace" -- \
    qemu-system-x86_64 -machine pc,accel=tcg -cpu max -smp 1 -m 512 \
    -object memory-backend-memfd,id=ram,size=512M,share=on -machine memory-backend=ram \
    -nodefaults -no-reboot -display none -serial stdio "${firmware[@]}" \
    -kernel "$cache/vmlinuz" -initrd "$work/initramfs.gz" \
    -append "console=ttyS0 panic=-1 quiet tarvex.topology=$topology $append" \
    "${devices[@]}" >"$console" 2>&1 || true
milliseconds=$((($(date +%s%N) - start) / 1000000))
grep -a '^CHECK ' "$console" || true
verdict=$(grep -a -o 'TARVEX-VM-VERDICT [0-9]*' "$console" | cut -d' ' -f2 || true)
echo "run-vm: $topology booted to its verdict in $milliseconds ms"
if [ -z "$verdict" ]; then
    echo "run-vm: no verdict from the guest; its console:"
    cat "$console"
    exit 1
fi

failures=$verdict
host() {  # NAME CONDITION-STATUS [WHY]
    if [ "$2" -eq 0 ]; then echo "CHECK ok host-$1"; else echo "CHECK FAIL host-$1: $3"; failures=$((failures + 1)); fi
}
# Every access one byte wide, at 4 * n of a register.
odd=$(awk '$4 != 1 || substr($3, length($3)) !~ /[048c]/' "$trace" | head -3)
[ -z "$odd" ]; host byte-wide-at-registers $? "$odd"
echo "run-vm: $(wc -l <"$trace") accesses of the cards' windows"
if [ "$topology" = tree ]; then
    # The third card was written twice and its port read once, by the guest's checks.
    stores=$(awk '$1 == 2 && $2 == "store"' "$trace" | tr '\n' ';')
    [ "$stores" = "2 store 0x018 1 0x70;2 store 0x004 1 0x3c;" ]; host each-store-once $? "$stores"
    loads=$(awk '$1 == 2 && $2 == "load" && $3 == "0x004"' "$trace" | wc -l)
    [ "$loads" -eq 1 ]; host each-load-once $? "$loads loads of 1PB"
fi
exit $((failures > 0))
