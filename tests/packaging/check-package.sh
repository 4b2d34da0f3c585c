#!/usr/bin/env bash
# Builds the Debian package from BUILD_DIR, unpacks it into a throwaway root
# and checks where its files land, its control data, and that the unpacked
# program starts. With CI=true, as root, it also installs the package on the
# machine with apt, checks the installed files and that the installed
# program shows its window on an X server, and removes and purges it again.
# Usage: check-package.sh BUILD_DIR VERSION WORK_DIR
set -uo pipefail
build=$1 version=$2 work=$3

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

rm -rf "$work"
mkdir -p "$work/out" "$work/root" "$work/home"
here=$(cd "$(dirname "$0")" && pwd)

# Set while the package may be on the machine: whatever ends the test then,
# the package goes again.
installed=0
purge_installed() {
    ((installed)) || return 0
    echo "removing kestrin-control from the machine after a failure"
    apt-get -o DPkg::Lock::Timeout=300 purge -y kestrin-control >>"$work/apt.log" 2>&1 \
        || dpkg --purge kestrin-control >>"$work/apt.log" 2>&1 \
        || echo "FAIL: could not remove kestrin-control, see $work/apt.log"
    installed=0
}
trap 'purge_installed; rm -rf "$work/root" "$work/out/_CPack_Packages"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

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
[[ ",$depends," == *[\ ,]xdg-utils[\ ,]* ]] ||
    fail "Depends should name xdg-utils (the window switch's file manager): $depends"
[[ $(dpkg-deb -f "$deb" Suggests) == *gnome-shell-extension-appindicator* ]] ||
    fail "Suggests should name gnome-shell-extension-appindicator (the tray on GNOME): $(dpkg-deb -f "$deb" Suggests)"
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

# check_tree ROOT WHAT FILE...: the package's files lie under ROOT (the
# throwaway root, or / once installed) where Debian expects them, with their
# modes; FILE... are all the package's files there, relative to ROOT.
check_tree() {
    local root=$1 what=$2 size icon stray doc
    shift 2
    expect() {  # expect FILE [mode]
        if [[ ! -f $root/$1 ]]; then
            fail "$what: missing /$1"
        elif [[ -n ${2:-} && $(stat -c %a "$root/$1") != "$2" ]]; then
            fail "$what: /$1 has mode $(stat -c %a "$root/$1"), not $2"
        fi
    }
    expect usr/bin/kestrin-control 755
    expect usr/share/applications/kestrin-control.desktop 644
    expect usr/share/kestrin-control/kestrin-control.desktop 644
    expect lib/udev/rules.d/70-kestrin.rules 644
    expect usr/share/doc/kestrin-control/copyright 644
    expect usr/share/doc/kestrin-control/changelog.gz 644
    expect usr/share/doc/kestrin-control/README.md 644
    for doc in development performance reliability windows packaging tuning; do
        expect usr/share/doc/kestrin-control/docs/$doc.md 644
    done
    expect usr/share/man/man1/kestrin-control.1.gz 644
    expect usr/share/metainfo/kestrin-control.metainfo.xml 644
    for size in 16 22 24 32 48 64 128 256; do
        icon=usr/share/icons/hicolor/${size}x${size}/apps/kestrin-control.png
        expect "$icon" 644
        [[ -f $root/$icon && $(identify -format '%m %wx%h' "$root/$icon" 2>&1) != "PNG ${size}x$size" ]] \
            && fail "$what: /$icon is not a $size x $size PNG"
    done
    if [[ -f $root/usr/bin/kestrin-trace ]]; then
        expect usr/share/man/man1/kestrin-trace.1.gz 644
        "$root/usr/bin/kestrin-trace" --version 2>&1 | grep -qF "$version" \
            || fail "$what: kestrin-trace --version does not say $version"
    fi
    # The overlay hook library's folder, empty: the program loads the
    # library from there only.
    [[ -d $root/usr/lib/kestrin-control ]] || fail "$what: missing the folder /usr/lib/kestrin-control"
    # Nothing outside the places a Debian package may use.
    stray=$(printf '%s\n' "$@" | grep -vE '^(usr/(bin|share)|lib/udev/rules\.d)/')
    [[ -z $stray ]] || fail "$what: files outside /usr/bin, /usr/share, /lib/udev/rules.d: $stray"
    pass "$what: file locations"
}
root=$work/root
mapfile -t unpacked < <(cd "$root" && find . -type f | sed 's|^\./||')
check_tree "$root" unpacked "${unpacked[@]}"

desktop=$root/usr/share/applications/kestrin-control.desktop
for key in "Name=Kestrin Control" "Exec=kestrin-control" "Icon=kestrin-control" \
           "Categories=Utility;" "Terminal=false" "Type=Application"; do
    grep -qxF "$key" "$desktop" || fail "desktop entry lacks $key"
done
autostart=$root/usr/share/kestrin-control/kestrin-control.desktop
grep -qxF "Exec=kestrin-control --hidden" "$autostart" \
    || fail "the autostart entry does not start the program hidden (Exec=kestrin-control --hidden)"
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

for page in "$root"/usr/share/man/man1/*.1.gz; do
    [[ -f $page ]] || continue
    name=${page#"$root"}
    gzip -t "$page" || fail "$name is no gzip file"
    if command -v man >/dev/null; then
        warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -l "$page" 2>&1 >/dev/null)
        [[ -z $warnings ]] || fail "$name: $warnings"
    fi
done

# The unpacked program starts on the offscreen platform: its first debug
# line (--verbose) comes from the main window's construction.
if missing=$(ldd "$root/usr/bin/kestrin-control" | grep 'not found'); then
    fail "unresolved libraries: $missing"
fi
QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
    XDG_DATA_HOME="$work/home/data" XDG_RUNTIME_DIR="$work/home/run" \
    timeout 3 "$root/usr/bin/kestrin-control" --verbose >"$work/run.log" 2>&1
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

packages() { dpkg-query -W -f='${Package} ${Version} ${db:Status-Abbrev}\n' | sort; }
apt_get() {  # apt_get LOG ARGS...: apt-get, waiting for a dpkg lock held elsewhere
    local log=$1
    shift
    if ! apt-get -o DPkg::Lock::Timeout=300 "$@" >"$log" 2>&1; then
        cat "$log"
        return 1
    fi
}

# Installs the package with apt (its dependencies must be on the machine
# already: nothing is downloaded), checks the installed files and that the
# installed program shows its window on an X server, then removes and
# purges it and checks that the machine is as before.
install_on_machine() {
    local before after files=() f left rc
    local name=./$(basename "$deb") dir
    dir=$(dirname "$deb")
    before=$(packages)
    # First a dry run: apt must find every dependency on the machine, so
    # the package is all it installs (and nothing is downloaded).
    if ! (cd "$dir" && apt_get "$work/apt-dry-run.log" install -s --no-install-recommends "$name"); then
        fail "apt-get install -s $name"
        return
    fi
    left=$(grep -E '^(Inst|Remv|Conf) ' "$work/apt-dry-run.log" | grep -vE '^(Inst|Conf) kestrin-control ')
    if [[ -n $left ]]; then
        fail "apt-get would change more than kestrin-control: $left"
        return
    fi
    installed=1
    if ! (cd "$dir" && apt_get "$work/apt-install.log" install -y --no-install-recommends "$name"); then
        fail "apt-get install $name"
        return
    fi
    if [[ $(dpkg-query -W -f='${db:Status-Abbrev} ${Version}' kestrin-control 2>/dev/null) != "ii  $version" ]]; then
        fail "installed: dpkg does not list kestrin-control $version as installed"
        return
    fi
    after=$(packages)
    left=$(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | grep -v '^> kestrin-control ')
    [[ -z $left ]] || fail "installed: apt changed other packages too: $left"
    pass "installed with apt-get install"

    mapfile -t files < <(dpkg -L kestrin-control | while read -r f; do
        [[ -f $f && ! -L $f ]] && echo "${f#/}"
    done)
    check_tree "" installed "${files[@]}"
    [[ $(printf '%s\n' "${files[@]}" | sort) == $(printf '%s\n' "${unpacked[@]}" | sort) ]] \
        || fail "installed: dpkg -L lists other files than the package holds"

    rc=0
    bash "$here/installed-starts.sh" "$build" /usr/bin/kestrin-control >"$work/desktop.log" 2>&1 || rc=$?
    if ((rc == 0)); then
        pass "installed: /usr/bin/kestrin-control starts under Xvfb and shows its window"
    else
        cat "$work/desktop.log"
        fail "installed: /usr/bin/kestrin-control on the X server (status $rc)"
    fi

    apt_get "$work/apt-remove.log" remove -y kestrin-control || { fail "apt-get remove"; return; }
    for f in "${files[@]}"; do
        [[ -e /$f ]] && fail "removed: /$f is still there"
    done
    apt_get "$work/apt-purge.log" purge -y kestrin-control || { fail "apt-get purge"; return; }
    installed=0
    case $(dpkg-query -W -f='${db:Status-Abbrev}' kestrin-control 2>/dev/null) in
        "" | "un ") ;;
        *) fail "purged: dpkg still lists kestrin-control: $(dpkg -l kestrin-control | tail -n 1)" ;;
    esac
    [[ -e /lib/udev/rules.d/70-kestrin.rules ]] && fail "purged: the udev rule is still there"
    [[ $(packages) == "$before" ]] || fail "purged: the machine's packages differ from before the install"
    pass "removed and purged, nothing left"
}

# On the machine itself, through apt, only where changing the machine is
# wanted: as root in CI.
if [[ ${CI:-} != true ]]; then
    echo "note: install step skipped (it installs on the machine only with CI=true, as root)"
elif [[ $(id -u) -ne 0 ]] || ! command -v apt-get >/dev/null; then
    echo "note: install step skipped (CI=true, but it needs root and apt-get)"
elif dpkg-query -W -f='${Status}' kestrin-control 2>/dev/null | grep -q 'ok installed'; then
    echo "note: install step skipped: kestrin-control is installed on this machine already, left as it is"
else
    install_on_machine
fi

if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package checks passed"
