#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a user meets of an install into /usr, checked where the install puts it: the
# man pages read cleanly and name files the install holds, the .desktop file and the
# AppStream metadata are valid and find each other and the icon, and the bash
# completions work as installed.
#   check_user_files.sh BUILD SOURCE
set -euo pipefail
build=$1 source=$2
for tool in man lexgrog desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "no $tool (scripts/install-deps.sh installs it)"; exit 77; }
done
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
share=$root/usr/share
fail() { echo "$*"; exit 1; }

pages=("$share/man/man1/tarvex.1.gz")
utility=
[ -e "$share/applications/tarvexu.desktop" ] && utility=1
[ -n "$utility" ] && pages+=("$share/man/man1/TARVEXU.1.gz")
for page in "${pages[@]}"; do
    [ -f "$page" ] || fail "$page is not installed"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$(basename "$page"): man warns: $warnings"
    lexgrog "$page" >/dev/null || fail "$(basename "$page"): lexgrog finds no NAME line"
    for section in FILES PERMISSIONS EXAMPLES; do
        zgrep -q "^\.SH $section\$" "$page" || fail "$(basename "$page") has no $section section"
    done
    # Each of our files that it names is where the install puts it (pci.ids comes
    # from its own package).
    for path in $(zcat "$page" | sed -n 's/^\.I \(\/usr\/[^ ]*\)$/\1/p; s/.*TARVEX_SIM=\(\/usr\/[^ ]*\).*/\1/p' |
                  grep -v '/pci\.ids$' | sort -u); do
        [ -e "$root$path" ] || fail "$(basename "$page") names $path, which the install does not hold"
    done
done

bash -n "$share/bash-completion/completions/tarvex" || fail "the tarvex completion does not parse"
completions=("$share/bash-completion/completions/tarvex")
[ -n "$utility" ] && completions+=("$share/bash-completion/completions/TARVEXU")
"$source/tests/tools/check_completion.sh" "${completions[@]}" >/dev/null ||
    fail "the installed completions do not offer what they should"

if [ -n "$utility" ]; then
    desktop=$share/applications/tarvexu.desktop
    desktop-file-validate "$desktop" || fail "tarvexu.desktop is not valid"
    # validate-tree also finds the .desktop file that the metadata launches.
    appstreamcli validate-tree --no-net "$root" >/dev/null ||
        { appstreamcli validate-tree --no-net "$root"; fail "the AppStream metadata is not valid"; }
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    metainfo=("$share"/metainfo/*.metainfo.xml)
    grep -q "<icon type=\"stock\">$icon</icon>" "${metainfo[0]}" ||
        fail "the metadata does not name the icon $icon of the .desktop file"
    for file in 16x16/apps/$icon.png 32x32/apps/$icon.png 48x48/apps/$icon.png scalable/apps/$icon.svg; do
        [ -s "$share/icons/hicolor/$file" ] || fail "no icon $file"
    done
fi
echo "user files: ${#pages[@]} man pages, ${#completions[@]} completions${utility:+, the .desktop file, AppStream metadata and icons} in place"
