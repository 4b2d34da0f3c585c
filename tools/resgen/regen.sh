#!/usr/bin/env bash
# Redraws the embedded pictures, the chime and the desktop icons into the
# source tree. Usage: tools/resgen/regen.sh [BUILD_DIR]   (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-$top/build}
[[ -f "$dir/build.ninja" ]] || cmake -S "$top" -B "$dir" -G Ninja
cmake --build "$dir" --target kestrin-resgen
QT_QPA_PLATFORM=offscreen "$dir/tools/resgen/kestrin-resgen" \
    "$top/resources" "$top/packaging/icons/hicolor"
echo "Regenerated resources/images, resources/sounds and packaging/icons."
