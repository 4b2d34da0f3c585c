#!/usr/bin/env bash
# Every test program and test script in the tree is registered with CTest:
# the lists in the CMakeLists.txt files name them one by one, and a file
# left out of them would never run.
# Usage: test_registered.sh SOURCE_DIR NAMES_FILE (one registered test a line)
set -euo pipefail
src=$1
registered=$(cat "$2")
missing=0
# expect NAME FILE [REGEX]: the test NAME (or one whose name matches REGEX)
# is registered.
expect() {
    if ! grep -qxF "$1" <<<"$registered" && ! { [[ -n ${3:-} ]] && grep -qxE "$3" <<<"$registered"; }; then
        echo "FAIL: $2 is in the tree but no test runs it (expected the test $1)"
        missing=1
    fi
}

cd "$src/tests"
for file in */tst_*.cpp; do
    folder=${file%%/*}
    name=$(basename "$file" .cpp)
    expect "${folder}_${name}" "tests/$file"
done
for file in desktop/test_*.sh; do
    name=$(basename "$file" .sh)
    expect "desktop_${name#test_}" "tests/$file"
done
for file in desktop/profiles/*.sh; do
    name=$(basename "$file" .sh)
    expect "desktop_<desktop>_$name" "tests/$file" "desktop_[a-z]+_$name"
done
[[ $missing == 0 ]]
echo "All $(grep -c . <<<"$registered") tests registered, none left out"
