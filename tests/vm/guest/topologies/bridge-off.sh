# SPDX-License-Identifier: MIT
# The guest's checks of the "bridge-off" topology, sourced by checks.sh: a card
# behind a bridge that does not forward memory is refused with the bridge named,
# and card 0 on the root bus stays reachable with its own value.
root_port=00:05.0 pci_bridge=01:00.0
both="0 0101 00:04.0 $(bar0 00:04.0)
1 494f 02:02.0 $(bar0 02:02.0)"
run tarvex list
expect bridges-forward-both-cards "$both" "$out"

# Checks with one bridge not forwarding: NAME BRIDGE WHAT-IT-LACKS.
refused() {
    run tarvex list
    expect "$1-lists-card-0-alone" "0 0101 00:04.0 $(bar0 00:04.0)" "$out"
    contains "$1-names-the-bridge" "cannot map BAR0 of 0000:02:02.0: the bridge 0000:$2 above it does not forward memory ($3" "$err"
    run tarvex get 0 1PA
    expect "$1-card-0-reads-its-value" 0x5a "$out"
    run tarvex get 1 1PA
    expect "$1-card-1-fails" 1 "$status"
    contains "$1-card-1-says-why" "the bridge 0000:$2 above it does not forward memory" "$err"
}

command=$(setpci -s $pci_bridge COMMAND)
setpci -s $pci_bridge COMMAND=0000
refused decoding-off $pci_bridge "its memory decoding is off, Command register bit 1 is clear)"
setpci -s $pci_bridge COMMAND="$command"
run tarvex list
expect decoding-restored "$both" "$out"

base=$(setpci -s $root_port MEMORY_BASE) limit=$(setpci -s $root_port MEMORY_LIMIT)
setpci -s $root_port MEMORY_BASE=fff0 MEMORY_LIMIT=0000
refused window-emptied $root_port "its memory window is empty"
setpci -s $root_port MEMORY_BASE="$base" MEMORY_LIMIT="$limit"
run tarvex list
expect window-restored "$both" "$out"
run tarvex get 1 1PA 1PB 1PC
expect window-restored-card-1-reads-its-levels "0x11 0x22 0x33" "$out"
