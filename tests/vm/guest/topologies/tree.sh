# SPDX-License-Identifier: MIT
# The guest's checks of the "tree" topology, sourced by checks.sh.
run tarvex list
expect list-names-every-card "1 494f 02:02.0 $(bar0 02:02.0)
2 0101 00:04.0 $(bar0 00:04.0)
3 0101 42:01.0 $(bar0 42:01.0)" "$out"

tarvex dir 2 1 out && tarvex dir 2 2 in && tarvex set 2 1PA 0x5a
run tarvex get 2 2PA
expect loopback-through-the-served-cable 0x5a "$out"
run tarvex get 1 1PA 1PB 1PC
expect input-levels-of-the-494f-card "0x11 0x22 0x33" "$out"

# The card behind the second root bus: the host checks its accesses one by one.
tarvex dir 3 1 out && tarvex set 3 1PB 0x3c
run tarvex get 3 1PB
expect second-root-bus-card 0x3c "$out"

run edu-check "$(lspci -n -d 1234:11e8 | cut -d' ' -f1)"
expect edu-mapped-through-the-driver-layer 0 "$status"

run su -s /bin/sh tester -c "tarvex get 2 1PA"
expect without-rights-fails 1 "$status"
contains without-rights-says-why "permission denied opening $devices/0000:00:04.0/resource0" "$err"

# What the udev rule gives the group tarvex, of which tester is a member.
for card in 00:04.0 02:02.0 42:01.0; do
    chgrp tarvex "$devices/0000:$card/resource0" && chmod 0660 "$devices/0000:$card/resource0"
done
run su -s /bin/sh tester -c "tarvex get 2 2PA"
expect group-rights-are-enough 0x5a "$out"

run tarvex status 2
expect status-after-the-loopback-changed-j8 0x02 "$out"
tarvex irq 2 ack
run tarvex status 2
expect status-after-acknowledge 0x00 "$out"
tarvex irq 2 on && tarvex set 2 1PA 0xa5
run tarvex status 2
expect status-enabled-changed-pending 0x07 "$out"
tarvex reset 2
run tarvex status 2
expect status-after-reset 0x00 "$out"
run tarvex get 2 1PA
expect reset-makes-every-port-an-input 0xff "$out"

# This PC as a machine file: the simulator runs as it, cards and IDs included.
run tarvex sim capture --output /tmp/captured.toml
expect capture-of-the-real-bus 0 "$status"
for args in scan list; do
    expect "captured-machine-$args" "$(tarvex $args)" \
        "$(TARVEX_SIM=/tmp/captured.toml TARVEX_SIM_STATE=private tarvex $args)"
done

# Last, as it spoils the card: its BAR0 register made to hold the address the
# kernel gave the edu device, as a card whose BAR could not be assigned may.
edu=$(lspci -n -d 1234:11e8 | cut -d' ' -f1)
setpci -s 02:02.0 BASE_ADDRESS_0="$(setpci -s "$edu" BASE_ADDRESS_0)"
run tarvex set 1 1PA=0x5a
expect a-bar-of-another-function-fails 1 "$status"
contains a-bar-of-another-function-says-why "BAR0 of 0000:$edu, which BAR0 of 0000:02:02.0 claims too" "$err"
