# SPDX-License-Identifier: MIT
# What the checks of "unplug" and "unplug-pcie" share (no topology of its own).

# Watches port 2PA of card $2 until the host takes the card away ($3: how), which
# the console asks for once monitor has opened the cards; at most 20 s.
watch_until_gone() {
    rm -f /tmp/gone.vcd
    tarvex monitor --vcd /tmp/gone.vcd "$2" 2PA >/tmp/gone.out 2>/tmp/gone.err &
    pid=$!
    i=0
    while [ ! -e /tmp/gone.vcd ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
    echo "TARVEX-VM-GO $3 card$2"
    i=0
    while kill -0 $pid 2>/dev/null && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done
    if kill -0 $pid 2>/dev/null; then
        kill $pid
        fail "$1-ends" "monitor still runs 20 s after the card went away"
    else
        pass "$1-ends"
    fi
    wait $pid
    status=$?
    err=$(cat /tmp/gone.err)
    echo "guest: $1: monitor ended within $((i / 10 + 1)) s: $err"
}
