# SPDX-License-Identifier: MIT
# The guest's checks of the "unplug-pcie" topology, sourced by checks.sh: tarvex
# monitor ends with the reason and status 3 when the root port's hotplug removes
# its card.
. /topologies/watch-until-gone.sh

run tarvex list
expect the-card "2 0101 01:00.0 $(bar0 01:00.0)" "$out"

watch_until_gone unplug 2 unplug
expect unplug-status 3 "$status"
expect unplug-says-gone "tarvex: card 2 at 01:00.0 is gone: its function left the PCI bus" "$err"
expect unplug-no-change-line "" "$(cat /tmp/gone.out)"
if [ -e $devices/0000:01:00.0 ]; then fail unplug-left-sysfs "0000:01:00.0 is still listed"; else pass unplug-left-sysfs; fi
