#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completions of tarvex and TARVEXU, sourced into bash with bash-completion's
# helpers as bash loads them: what each offers for a table of command lines, in a
# folder that holds files of every kind.
#   check_completion.sh TARVEX_COMPLETION [TARVEXU_COMPLETION]
set -uo pipefail
helpers=/usr/share/bash-completion/bash_completion
[ -r "$helpers" ] || { echo "no $helpers (package bash-completion)"; exit 77; }
# shellcheck source=/dev/null
source "$helpers"
for completion in "$@"; do
    # shellcheck source=/dev/null
    source "$completion" || { echo "$completion does not load"; exit 1; }
done

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
touch demo.toml lab.toml dump.txt ports.vcd shot.png notes
mkdir machines

# Outside a real completion bash refuses compopt: the options asked for are kept,
# and said after the offers.
compopt() { asked+=" $*"; }

# The offers for LINE, with the cursor at its end, sorted, on one line. The words are
# split as bash splits them for a completion: at blanks, and around the characters of
# COMP_WORDBREAKS that the lines here hold (= and :).
offers() {
    local line=$1 word= c i
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ $c == " " ]]; then
            [[ -n $word ]] && COMP_WORDS+=("$word")
            word=
        elif [[ $c == [=:] ]]; then
            [[ -n $word && $word != *[=:] ]] && { COMP_WORDS+=("$word"); word=; }
            word+=$c
        else
            [[ $word == *[=:] ]] && { COMP_WORDS+=("$word"); word=; }
            word+=$c
        fi
    done
    COMP_WORDS+=("$word")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    asked=
    local compspec function
    compspec=$(complete -p "${COMP_WORDS[0]}") || return
    function=$(sed -n 's/.* -F \([^ ]*\) .*/\1/p' <<<"$compspec")
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]:-}"
    local offered=
    ((${#COMPREPLY[@]})) && offered=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' ')
    [[ $asked == *"-o nospace"* ]] && offered+=" (no space after)"
    echo "$offered"
}

commands="dir get irq list monitor reset scan set sim status"
ports="1PA 1PB 1PC 2PA 2PB 2PC"
toml="demo.toml lab.toml machines"
vcd="machines ports.vcd"
files="demo.toml dump.txt lab.toml machines notes ports.vcd shot.png"
sim="capture fail import inputs reset show trace unplug"

# The command line | what it offers ('' for nothing).
cases=(
    "tarvex |$commands"
    "tarvex s|scan set sim status"
    "tarvex -|--help --version -V -h"
    "tarvex --version |$commands"
    "tarvex scan -|--help --json --verbose -h -j -v"
    "tarvex list --|--help --json --verbose"
    "tarvex scan > |$files"
    # A card ID goes: nothing.
    "tarvex get |"
    "tarvex set |"
    "tarvex dir |"
    "tarvex status |"
    "tarvex reset |"
    "tarvex irq |"
    "tarvex monitor |"
    "tarvex get -n |"
    "tarvex get 2 |$ports"
    "tarvex get -n 2 1PA 2P|2PA 2PB 2PC"
    "tarvex get 2 -|--help --numeric -h -n"
    # The value is written on from the port.
    "tarvex set 2 |$ports (no space after)"
    "tarvex set --toggle 2 1PA.0 |$ports (no space after)"
    "tarvex set 2 1PA=0x5a |$ports (no space after)"
    "tarvex set --|--help --output --toggle"
    # A value goes: nothing.
    "tarvex set 2 1PA |"
    "tarvex set 2 1PA=|"
    "tarvex set 2 1PA=0x|"
    "tarvex dir 2 |1 2 J6 J8"
    "tarvex dir 2 J8 |in out"
    "tarvex dir 2 J8 in |"
    "tarvex status -|--help --numeric -h -n"
    "tarvex irq 2 |ack off on"
    "tarvex irq 2 on |"
    "tarvex monitor -|--count --duration --help --interval --numeric --vcd -c -d -h -i -n -o"
    "tarvex monitor -i |"
    "tarvex monitor --interval=|"
    "tarvex monitor -c 5 |"
    "tarvex monitor -d 1.5 0 |$ports"
    "tarvex monitor -i 5 0 |$ports"
    "tarvex monitor -o |$vcd"
    "tarvex monitor --vcd |$vcd"
    "tarvex monitor --vcd=|$vcd"
    "tarvex monitor --vc |$vcd"
    "tarvex monitor -no |$vcd"
    "tarvex monitor -o5 0 |$ports"
    "tarvex monitor --vcd ports.vcd 0 1PA |$ports"
    "tarvex monitor 0 -- |$ports"
    "tarvex monitor 0 -- -|"
    "tarvex sim |$sim"
    "tarvex sim -|--follow --help --json --machine --output --vcd -O -f -h -j -m -o"
    "tarvex sim -m |$toml"
    "tarvex sim --machine |$toml"
    "tarvex sim --machine=|$toml"
    "tarvex sim --machine=d|demo.toml"
    "tarvex sim --mach |$toml"
    "tarvex sim -m demo.toml |$sim"
    "tarvex sim --machine=demo.toml |$sim"
    "tarvex sim show -|--help --json --machine -h -j -m"
    "tarvex sim -m demo.toml show --|--help --json --machine"
    "tarvex sim show |"
    "tarvex sim trace -|--follow --help --machine --vcd -f -h -m -o"
    "tarvex sim trace --vcd |$vcd"
    "tarvex sim trace -o |$vcd"
    "tarvex sim capture -|--help --machine --output -O -h -m"
    "tarvex sim capture -O |$toml"
    "tarvex sim capture --output=|$toml"
    "tarvex sim import |$files"
    "tarvex sim import d|demo.toml dump.txt"
    "tarvex sim import --output lab.toml |$files"
    "tarvex sim import --output |$toml"
    "tarvex sim import dump.txt |"
    "tarvex sim inputs |"
    "tarvex sim inputs 0 |1 2 J6 J8"
    "tarvex sim inputs 0 J6 |"
    "tarvex sim inputs 0 J6 0x5a |"
    "tarvex sim unplug |"
    "tarvex sim fail |"
    "tarvex sim reset |"
)
if [ $# -ge 2 ]; then
    cases+=(
        "TARVEXU |$files"
        "TARVEXU -|--help --screenshot --version"
        "TARVEXU --screenshot |machines shot.png"
        "TARVEXU --screenshot shot.png |$files"
    )
fi

failed=0
for c in "${cases[@]}"; do
    line=${c%%|*} expected=${c#*|}
    got=$(offers "$line")
    if [ "$got" != "$expected" ]; then
        echo "'$line': offered '$got', not '$expected'"
        failed=1
    fi
done
[ $failed -eq 0 ] && echo "completion: ${#cases[@]} command lines offer what they should"
exit $failed
