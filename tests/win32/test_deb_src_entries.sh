#!/usr/bin/env bash
# The deb-src entries of the Windows build's private apt configuration
# (scripts/deb-src-entries.sh), made from an apt configuration's deb entries:
# one case per row, the input files and the two outputs expected.
set -euo pipefail
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/deb-src-entries.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# check NAME 'FILE=CONTENT'... -- WANTED_SOURCES WANTED_LIST [STATUS]
check() {
    local name=$1 etc=$tmp/$1/etc out=$tmp/$1/out entry status=0
    shift
    mkdir -p "$etc/sources.list.d"
    while [[ $1 != -- ]]; do
        entry=$1
        printf '%s\n' "${entry#*=}" >"$etc/${entry%%=*}"
        shift
    done
    local want_sources=$2 want_list=$3 want_status=${4:-0}
    "$script" "$etc" "$out" 2>/dev/null || status=$?
    local got_sources got_list
    got_sources=$(cat "$out/kestrin-sources.sources" 2>/dev/null || true)
    got_list=$(cat "$out/kestrin-sources.list" 2>/dev/null || true)
    if [[ $status != "$want_status" || "$got_sources" != "$want_sources" || "$got_list" != "$want_list" ]]; then
        echo "FAIL: $name: exit $status (wanted $want_status)"
        echo "--- .sources, wanted:"; echo "$want_sources"; echo "--- got:"; echo "$got_sources"
        echo "--- .list, wanted:"; echo "$want_list"; echo "--- got:"; echo "$got_list"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

main='URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'

check deb822_stanza "sources.list.d/debian.sources=Types: deb
$main" -- "Types: deb-src
$main" ""

check comment_before_types "sources.list.d/debian.sources=# a mirror of the archive
Types: deb
$main" -- "# a mirror of the archive
Types: deb-src
$main" ""

check types_after_uris "sources.list.d/debian.sources=URIs: http://mirror.example/debian
Types: deb
Suites: bookworm
Components: main" -- "URIs: http://mirror.example/debian
Types: deb-src
Suites: bookworm
Components: main" ""

check two_stanzas_one_disabled_one_source_only "sources.list.d/debian.sources=Types: deb
URIs: http://a.example/debian
Suites: bookworm
Components: main

Types: deb
Enabled: no
URIs: http://b.example/debian
Suites: bookworm
Components: main

Types: deb-src
URIs: http://c.example/debian
Suites: bookworm
Components: main" -- "Types: deb-src
URIs: http://a.example/debian
Suites: bookworm
Components: main" ""

check deb_and_deb_src_in_one_stanza "sources.list.d/both.sources=Types: deb deb-src
URIs: http://a.example/debian
Suites: bookworm
Components: main contrib" -- "Types: deb-src
URIs: http://a.example/debian
Suites: bookworm
Components: main contrib" ""

check one_line_entries "sources.list=deb [signed-by=/k.gpg] http://a.example/debian bookworm main
# deb http://commented.example/debian bookworm main
deb-src http://a.example/debian bookworm main
  deb http://b.example/debian-security bookworm-security main" "sources.list.d/extra.list=deb http://c.example/debian bookworm-backports main" -- "" "deb-src [signed-by=/k.gpg] http://a.example/debian bookworm main
deb-src http://b.example/debian-security bookworm-security main
deb-src http://c.example/debian bookworm-backports main"

check disabled_file_and_other_names_ignored "sources.list.d/old.list.disabled=deb http://a.example/debian bookworm main" \
    "sources.list.d/debian.sources=Types: deb
Enabled: no
$main" -- "" "" 1

echo "$failures failure(s)"
((failures == 0))
