#!/usr/bin/env bash
# Builds the Debian package from BUILD_DIR, unpacks it into a throwaway root
# and checks where its files land, its control data, and that the unpacked
# program starts.
# Usage: check-package.sh BUILD_DIR VERSION WORK_DIR
set -uo pipefail
build=$1 version=$2 work=$3

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

rm -rf "$work"
mkdir -p "$work/out" "$work/root" "$work/home"
trap 'rm -rf "$work/root" "$work/out/_CPack_Packages"' EXIT

# Into a folder of the test's own, so a package built by hand is left alone.
if ! (cd "$build" && "${CPACK:-cpack}" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack"
    exit 1
fi
arch=$(dpkg --print-architecture)
deb=$work/out/kestrin-control_${version}_${arch}.deb
[[ -f "$deb" ]] || { ls "$work/out"; echo "FAIL: no $(basename "$deb")"; exit 1; }
pass "built $(basename "$deb")"

# Control data: name and version, dependencies found by dpkg-shlibdeps,
# maintainer scripts that are executable shell scripts.
[[ $(dpkg-deb -f "$deb" Package) == kestrin-control ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt5widgets5 libqt5multimedia5 libhidapi-hidraw0 libqcustomplot2.1; do
    [[ ",$depends" == *[\ ,]"$lib"[\ ,\(]* || ",$depends," == *[\ ,]"$lib",* ]] \
        || fail "Depends lacks $lib: $depends"
done
mkdir -p "$work/control"
dpkg-deb -e "$deb" "$work/control"
for script in postinst postrm; do
    if [[ ! -x $work/control/$script ]]; then
        fail "$script missing or not executable"
    elif ! sh -n "$work/control/$script"; then
        fail "$script is no valid shell script"
    elif ! grep -q 'udevadm control --reload' "$work/control/$script"; then
        fail "$script does not reload udev"
    fi
done
pass "control data"

dpkg-deb -x "$deb" "$work/root" || { echo "FAIL: dpkg-deb -x"; exit 1; }
root=$work/root

expect() {  # expect FILE [mode]
    if [[ ! -f $root/$1 ]]; then
        fail "missing /$1"
    elif [[ -n ${2:-} && $(stat -c %a "$root/$1") != "$2" ]]; then
        fail "/$1 has mode $(stat -c %a "$root/$1"), not $2"
    fi
}
expect usr/bin/kestrin-control 755
expect usr/share/applications/kestrin-control.desktop 644
expect usr/share/kestrin-control/kestrin-control.desktop 644
expect lib/udev/rules.d/70-kestrin.rules 644
expect usr/share/doc/kestrin-control/copyright 644
expect usr/share/doc/kestrin-control/changelog.gz 644
expect usr/share/doc/kestrin-control/README.md 644
expect usr/share/man/man1/kestrin-control.1.gz 644
expect usr/share/metainfo/kestrin-control.metainfo.xml 644
for size in 16 22 24 32 48 64 128 256; do
    icon=usr/share/icons/hicolor/${size}x${size}/apps/kestrin-control.png
    expect "$icon" 644
    [[ -f $root/$icon && $(identify -format '%m %wx%h' "$root/$icon" 2>&1) != "PNG ${size}x$size" ]] \
        && fail "/$icon is not a $size x $size PNG"
done
if [[ -f $root/usr/bin/kestrin-trace ]]; then
    expect usr/share/man/man1/kestrin-trace.1.gz 644
    "$root/usr/bin/kestrin-trace" --version 2>&1 | grep -qF "$version" \
        || fail "kestrin-trace --version does not say $version"
fi
# Nothing outside the places a Debian package may use.
stray=$(cd "$root" && find . -type f | grep -vE '^\./(usr/(bin|share)|lib/udev/rules\.d)/')
[[ -z $stray ]] || fail "files outside /usr/bin, /usr/share, /lib/udev/rules.d: $stray"
pass "file locations"

desktop=$root/usr/share/applications/kestrin-control.desktop
for key in "Name=Kestrin Control" "Exec=kestrin-control" "Icon=kestrin-control" \
           "Categories=Utility;" "Terminal=false" "Type=Application"; do
    grep -qxF "$key" "$desktop" || fail "desktop entry lacks $key"
done
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" "$root/usr/share/kestrin-control/kestrin-control.desktop" \
        || fail "desktop-file-validate"
    pass "desktop entries validated"
else
    echo "note: desktop-file-validate not installed, entries not validated"
fi

rule=$root/lib/udev/rules.d/70-kestrin.rules
grep -qE '^SUBSYSTEM=="hidraw", ATTRS\{idVendor\}=="2047", ATTRS\{idProduct\}=="0301", .*TAG\+="uaccess"' "$rule" \
    || fail "udev rule for the sensor's hidraw node"

for page in usr/share/man/man1/*.1.gz; do
    [[ -f $root/$page ]] || continue
    gzip -t "$root/$page" || fail "/$page is no gzip file"
    if command -v man >/dev/null; then
        warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -l "$root/$page" 2>&1 >/dev/null)
        [[ -z $warnings ]] || fail "/$page: $warnings"
    fi
done

# The unpacked program starts on the offscreen platform: its first debug
# line comes from the main window's construction.
if missing=$(ldd "$root/usr/bin/kestrin-control" | grep 'not found'); then
    fail "unresolved libraries: $missing"
fi
QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
    XDG_DATA_HOME="$work/home/data" XDG_RUNTIME_DIR="$work/home/run" \
    timeout 3 "$root/usr/bin/kestrin-control" >"$work/run.log" 2>&1
status=$?
if grep -q '^HookLib? ' "$work/run.log"; then
    pass "unpacked binary starts (status $status after the 3 s limit)"
else
    fail "unpacked binary printed no \"HookLib? \" line (status $status):"
    cat "$work/run.log"
fi
if [[ $status -ne 124 ]]; then
    fail "unpacked binary ended by itself with status $status before the 3 s limit"
fi

if command -v lintian >/dev/null; then
    if lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1; then
        pass "lintian: no errors"
        grep -E '^[WE]: ' "$work/lintian.log" || true
    else
        fail "lintian errors:"
        cat "$work/lintian.log"
    fi
else
    echo "note: lintian not installed, package not linted"
fi

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package checks passed"
