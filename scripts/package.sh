#!/usr/bin/env bash
# Builds the Debian package kestrin-control_<version>_<arch>.deb into
# BUILD_DIR/package/ and checks it with lintian when lintian is installed
# (scripts/deps.sh package installs it).
# Usage: scripts/package.sh [BUILD_DIR]   (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build}

"$top/scripts/build.sh" "$dir"
out=$(cd "$dir" && cpack -G DEB)
echo "$out"
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<<"$out")
[[ -f "$deb" ]] || { echo "package.sh: cpack named no package" >&2; exit 1; }

if command -v lintian >/dev/null; then
    echo "lintian $deb"
    # Errors fail the build; warnings and notes are shown.
    lintian --info --pedantic --fail-on error "$deb"
else
    echo "package.sh: lintian is not installed, package not checked (scripts/deps.sh package)"
fi
echo "Built $deb"
