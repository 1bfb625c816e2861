# SPDX-License-Identifier: MIT
# The guest's checks of the "unreadable" topology, sourced by checks.sh: config
# files that root closes to every other user (mode 0600), of a card, of a device
# that is not a card and of a bridge with a card behind it. lspci still lists them
# from the identity attributes, which every user may read; so must the scan.
as_tester() { su -s /bin/sh tester -c "$1"; }
chmod 0600 "$devices/0000:00:04.0/config" "$devices/0000:00:05.0/config" \
    "$devices/0000:00:03.0/config"

run as_tester "lspci -n"
lspci_tester=$out
expect lspci-as-tester-lists-every-function "$(lspci -n)" "$lspci_tester"
run as_tester "tarvex scan"
expect scan-as-tester-equals-lspci "$(echo "$lspci_tester" | grep -v '^..:1f\.7 ' | sort)" \
    "$(echo "$out" | sort)"
run as_tester "tarvex scan -v"
contains scan-verbose-names-the-unreadable-file \
    "Header read in part only (Command, BARs and ROM unknown): cannot read $devices/0000:00:04.0/config: permission denied" \
    "$out"

# Neither card can be used: the first for its config file, the second for want of
# rights on its resource0.
run as_tester "tarvex list"
expect list-without-a-usable-card-fails 1 "$status"
contains list-names-the-unreadable-file \
    "the 0101 card at 00:04.0 is not opened: cannot read $devices/0000:00:04.0/config: permission denied" \
    "$err"

# The card behind the unreadable bridge, with the rights the udev rule gives: whether
# the bridge forwards memory to it cannot be told, so it is refused, naming the file.
chgrp tarvex "$devices/0000:01:02.0/resource0" && chmod 0660 "$devices/0000:01:02.0/resource0"
run as_tester "tarvex list"
expect list-behind-an-unreadable-bridge-fails 1 "$status"
contains list-names-the-bridges-unreadable-file \
    "cannot read the configuration space of the bridge 0000:00:03.0 above it ($devices/0000:00:03.0/config)" \
    "$err"

# The bridge's config opened again (as the kernel makes it): the card behind it works.
chmod 0644 "$devices/0000:00:03.0/config"
run as_tester "tarvex list"
expect list-the-card-behind-the-bridge "1 494f 01:02.0 $(bar0 01:02.0)" "$out"
contains list-still-names-the-unreadable-file \
    "the 0101 card at 00:04.0 is not opened: cannot read $devices/0000:00:04.0/config: permission denied" \
    "$err"
run as_tester "tarvex get 1 1PA 1PB 1PC"
expect card-behind-the-bridge-works "0x11 0x22 0x33" "$out"
