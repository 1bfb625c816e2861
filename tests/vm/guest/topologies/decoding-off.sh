# SPDX-License-Identifier: MIT
# The guest's checks of the "decoding-off" topology, sourced by checks.sh.
run tarvex list
expect decoding-off-fails 1 "$status"
contains decoding-off-says-why "its memory decoding is off" "$err"
contains decoding-off-names-the-enable-file "$devices/0000:00:04.0/enable" "$err"
echo 1 >"$devices/0000:00:04.0/enable"
run tarvex list
expect decoding-on-after-enable "0 0101 00:04.0 $(bar0 00:04.0)" "$out"
