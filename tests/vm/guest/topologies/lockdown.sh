# SPDX-License-Identifier: MIT
# The guest's checks of the "lockdown" topology, sourced by checks.sh.
run tarvex list
expect locked-down-fails 1 "$status"
contains locked-down-says-why "the kernel is locked down" "$err"
