#!/bin/sh
# The checks in the guest for one topology. Each prints "CHECK ok NAME" or
# "CHECK FAIL NAME: why"; the exit status is the number of failures.
topology=$1
failures=0
devices=/sys/bus/pci/devices

pass() { echo "CHECK ok $1"; }
fail() {
    echo "CHECK FAIL $1: $2"
    failures=$((failures + 1))
}
expect() {  # NAME EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then pass "$1"; else fail "$1" "expected '$2', got '$3'"; fi
}
contains() {  # NAME PART TEXT
    case "$3" in *"$2"*) pass "$1" ;; *) fail "$1" "no '$2' in '$3'" ;; esac
}
# Runs a command; its standard output in $out, standard error in $err, status in $status.
run() {
    out=$("$@" 2>/tmp/err)
    status=$?
    err=$(cat /tmp/err)
}
# BAR0 of a function as the kernel assigned it, as tarvex list prints it.
bar0() { printf '0x%08x' "$(head -1 "$devices/0000:$1/resource" | cut -d' ' -f1)"; }

# What lspci lists, but for device 31 function 7 (devfn 255), which the scan never
# probes.
run tarvex scan
expect scan-equals-lspci "$(lspci -n | grep -v '^..:1f\.7 ' | sort)" "$(echo "$out" | sort)"

case "$topology" in
tree)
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
    ;;
decoding-off)
    run tarvex list
    expect decoding-off-fails 1 "$status"
    contains decoding-off-says-why "its memory decoding is off" "$err"
    contains decoding-off-names-the-enable-file "$devices/0000:00:04.0/enable" "$err"
    echo 1 >"$devices/0000:00:04.0/enable"
    run tarvex list
    expect decoding-on-after-enable "0 0101 00:04.0 $(bar0 00:04.0)" "$out"
    ;;
lockdown)
    run tarvex list
    expect locked-down-fails 1 "$status"
    contains locked-down-says-why "the kernel is locked down" "$err"
    ;;
*)
    fail topology "unknown topology '$topology'"
    ;;
esac
exit "$failures"
