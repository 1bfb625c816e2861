# SPDX-License-Identifier: MIT
# The guest's checks of the "unplug" topology, sourced by checks.sh: tarvex monitor
# ends with the reason and status 3 when the host takes its card away.

. /topologies/watch-until-gone.sh

run tarvex list
expect both-cards "0 0101 00:04.0 $(bar0 00:04.0)
1 494f 00:05.0 $(bar0 00:05.0)" "$out"

watch_until_gone unplug 0 unplug
expect unplug-status 3 "$status"
expect unplug-says-gone "tarvex: card 0 at 00:04.0 is gone: its function left the PCI bus" "$err"
expect unplug-no-change-line "" "$(cat /tmp/gone.out)"
if [ -e $devices/0000:00:04.0 ]; then fail unplug-left-sysfs "0000:00:04.0 is still listed"; else pass unplug-left-sysfs; fi
run tarvex list
expect unplug-list-without-it "1 494f 00:05.0 $(bar0 00:05.0)" "$out"

watch_until_gone silence 1 silence
expect silence-status 3 "$status"
expect silence-says-no-answer \
    "tarvex: card 1 at 00:05.0 no longer answers: its configuration space reads all ones" "$err"
expect silence-config-all-ones ffffffff "$(setpci -s 00:05.0 0.l)"
# A new process's scan reads the vendor ID as all ones, an empty slot.
run tarvex list
expect silence-list-fails 1 "$status"
expect silence-list-finds-none "tarvex: no TARVEX card found" "$err"
