#!/usr/bin/env bash
# Writes deb-src twins of the deb entries of an apt configuration, for a
# private apt configuration that fetches source packages (windows-build.sh):
# each deb822 stanza of ETC_APT/sources.list.d/*.sources whose Types include
# "deb" (and that is not "Enabled: no") again with "Types: deb-src", into
# OUT_DIR/kestrin-sources.sources, and each one-line "deb" entry of
# ETC_APT/sources.list and sources.list.d/*.list as "deb-src", into
# OUT_DIR/kestrin-sources.list. Same URIs, suites, components and options.
#   scripts/deb-src-entries.sh [ETC_APT] OUT_DIR     (ETC_APT: /etc/apt)
# Exits 1 when there is no deb entry to make one from.
set -euo pipefail
if (($# == 2)); then etc=$1 out=$2; else etc=/etc/apt out=$1; fi
mkdir -p "$out"
for file in "$etc"/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         tolower($0) ~ /(^|\n)enabled:[ \t]*no/ { next }
         match($0, /(^|\n)[Tt]ypes:[^\n]*/) {
             types = substr($0, RSTART, RLENGTH)
             if (types !~ /[ \t]deb([ \t]|$)/) next
             sub(/(^|\n)[Tt]ypes:[^\n]*/, (RSTART > 1 ? "\n" : "") "Types: deb-src")
             print
         }' "$file"
done >"$out/kestrin-sources.sources"
for file in "$etc/sources.list" "$etc"/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    sed -n 's/^[ \t]*deb[ \t]/deb-src /p' "$file"
done >"$out/kestrin-sources.list"
[[ -s $out/kestrin-sources.sources || -s $out/kestrin-sources.list ]] || {
    echo "deb-src-entries.sh: no deb entries in $etc to make deb-src entries from" >&2
    exit 1
}
