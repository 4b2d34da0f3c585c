#!/usr/bin/env bash
# Builds Kestrin Control for 64-bit Windows with mingw-w64, from Debian's
# source packages of the libraries it links:
#   1. Qt base (only the modules the program uses), Qt Multimedia's audio
#      output, QCustomPlot as a DLL and hidapi's Windows backend, once, into a
#      cache folder outside the clone, named after the source versions, the
#      compiler and the options (a second run reuses it);
#   2. the program, in BUILD_DIR/program;
#   3. BUILD_DIR/kestrin-control/: kestrin-control.exe with the DLLs and Qt
#      plugins it needs, runnable as it is (also under Wine);
#   4. BUILD_DIR/kestrin-control-VERSION-setup.exe, the installer (NSIS);
#   5. BUILD_DIR/simsensor/libhidapi.dll, the simulated sensor in hidapi's
#      place, for the tests and for trying the program without a sensor
#      (docs/windows.md).
#
#   scripts/windows-build.sh BUILD_DIR
#
# The sources come through a private apt configuration (its lists in the
# cache folder; the machine's own lists stay as they are) whose deb-src
# entries are made from the machine's apt sources.
#   KESTRIN_WINDOWS_CACHE  the cache folder
#                          (default ${XDG_CACHE_HOME:-~/.cache}/kestrin-control/windows)
#   KESTRIN_WINDOWS_JOBS   parallel jobs for the libraries (default: all cores)
# Without mingw-w64 or NSIS it says so and exits 77, unless CI=true (then 1).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[[ $# -eq 1 ]] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
mkdir -p "$1"
out=$(cd "$1" && pwd)
cache=${KESTRIN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrin-control/windows}
jobs=${KESTRIN_WINDOWS_JOBS:-$(nproc)}
host=x86_64-w64-mingw32
# The win32-thread compilers, as Debian's Qt for Windows would use; the
# simulated sensor needs std::recursive_mutex and so the posix-thread one.
threads=win32

started=$SECONDS
say() { printf '[windows-build %s] %s\n' "$(date +%T)" "$*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
elapsed() { local s=$((SECONDS - $1)); printf '%d min %02d s' $((s / 60)) $((s % 60)); }
# about CORE_MINUTES: the rough time of a step that takes that much processor
# time, on the jobs given (measured on 2 and 10 cores).
about() { local m=$(( ($1 + jobs - 1) / jobs )); ((m > 1)) && echo "about $m min" || echo "about 1 min"; }

missing=()
for tool in $host-gcc-$threads $host-g++-$threads $host-g++-posix $host-objdump $host-strip \
            makensis apt-get dpkg-source cmake ninja make perl python3 flock; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
    [[ "${CI:-}" == true ]] && fail "${missing[*]} not installed (CI: the Windows program must be built); scripts/deps.sh windows-exe installs them"
    echo "SKIP: ${missing[*]} not installed, the Windows program is not built; scripts/deps.sh windows-exe installs them"
    exit 77
fi

# The options of the libraries; a change makes a new cache folder.
qt_options=(-opensource -confirm-license -release -shared -platform linux-g++ -xplatform win32-g++
    -device-option CROSS_COMPILE=$host- -nomake examples -nomake tests -no-opengl
    -no-feature-vulkan -no-feature-direct2d
    # Debian's source has no src/3rdparty/wintab, which tablet input needs.
    -no-feature-tabletevent
    -dbus-runtime -no-openssl -no-icu -qt-zlib -qt-pcre -qt-libpng -no-libjpeg -qt-harfbuzz -qt-freetype
    -no-feature-sql -no-feature-concurrent -no-feature-xml -no-feature-testlib)
multimedia_options=(-no-feature-directshow -no-feature-wmf)
cmake_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON)
# Bumped when the steps below change what they build.
recipe=1
packages=(qtbase-opensource-src qtmultimedia-opensource-src qcustomplot hidapi)

# --- The sources: a private apt configuration -------------------------------
mkdir -p "$cache"
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts" "$apt_dir/cache/archives/partial"
# deb-src twins of the machine's deb entries.
"$top/scripts/deb-src-entries.sh" "$apt_dir/parts" || fail "no apt sources to fetch the source packages from"
apt=(apt-get -q -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
     -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/parts"
     -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)")

# The source lists, refreshed on every run (a few seconds); without the
# network the ones of the last run serve.
if ! "${apt[@]}" update >"$apt_dir/update.log" 2>&1; then
    compgen -G "$apt_dir/lists/*Sources*" >/dev/null ||
        { cat "$apt_dir/update.log" >&2; fail "apt-get update of the source lists"; }
    say "the source lists could not be refreshed; using those of an earlier run"
fi
# The version of each package that apt-get source would fetch.
versions=()
for package in "${packages[@]}"; do
    dsc=$("${apt[@]}" source --print-uris "$package" 2>/dev/null | awk '$2 ~ /\.dsc$/ { print $2; exit }')
    [[ -n $dsc ]] || fail "the source package $package is not in the source lists"
    versions+=("${dsc%.dsc}")
done

# --- The cache key ----------------------------------------------------------
compiler_versions=$(dpkg-query -W -f='${Package} ${Version}\n' "g++-mingw-w64-x86-64-$threads" \
                        mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 2>/dev/null || true)
key_text=$(printf '%s\n' "recipe $recipe" "${versions[@]}" "$($host-g++-$threads --version | head -1)" \
               "$compiler_versions" "${qt_options[*]}" "${multimedia_options[*]}" "${cmake_options[*]}")
qt_version=$(printf '%s\n' "${versions[@]}" | sed -n 's/^qtbase-opensource-src_\([0-9.]*\).*/\1/p')
key=qt-$qt_version-$(sha256sum <<<"$key_text" | cut -c1-12)
prefix=$cache/$key

# A compiler folder whose unprefixed names are the win32-thread compilers,
# first on PATH for every build here (Qt's mkspec calls $host-g++).
tools=$cache/tools-$threads
mkdir -p "$tools"
for tool in gcc g++; do ln -sfn "$(command -v $host-$tool-$threads)" "$tools/$host-$tool"; done
export PATH=$tools:$PATH

# --- The libraries, built once per key ---------------------------------------
build_libraries() {
    local work=$1 src=$1/src stage=$1/stage step
    mkdir -p "$src" "$work/build" "$work/logs"
    local logs=$work/logs
    run() { # run LOG COMMAND...: the output in the log, shown on failure
        local log=$logs/$1; shift
        "$@" >>"$log" 2>&1 || { tail -n 40 "$log" >&2; fail "$(basename "$log" .log) (log: $log)"; }
    }

    say "fetching the sources: ${versions[*]}"
    step=$SECONDS
    (cd "$src" && run fetch.log "${apt[@]}" source --download-only "${packages[@]}")
    for dsc in "$src"/*.dsc; do
        (cd "$src" && run unpack.log dpkg-source --no-check -x "$dsc")
    done
    say "  unpacked in $(elapsed $step)"
    local qtbase qtmultimedia qcustomplot hidapi
    qtbase=$(echo "$src"/qtbase-opensource-src-*/) qtmultimedia=$(echo "$src"/qtmultimedia-opensource-src-*/)
    qcustomplot=$(echo "$src"/qcustomplot-*/) hidapi=$(echo "$src"/hidapi-*/)

    say "building Qt base $qt_version for Windows with $jobs jobs ($(about 38))"
    step=$SECONDS
    mkdir -p "$work/build/qtbase"
    (cd "$work/build/qtbase" &&
        MAKEFLAGS=-j$jobs run qtbase.log "$qtbase/configure" -prefix "$prefix" "${qt_options[@]}" &&
        run qtbase.log make -j"$jobs" &&
        run qtbase.log make install INSTALL_ROOT="$stage")
    say "  Qt base built in $(elapsed $step)"

    say "building Qt Multimedia ($(about 7))"
    step=$SECONDS
    mkdir -p "$work/build/qtmultimedia"
    (cd "$work/build/qtmultimedia" &&
        run qtmultimedia.log "$work/build/qtbase/bin/qmake" "$qtmultimedia/qtmultimedia.pro" -- "${multimedia_options[@]}" &&
        run qtmultimedia.log make -j"$jobs" &&
        run qtmultimedia.log make install INSTALL_ROOT="$stage")
    say "  Qt Multimedia built in $(elapsed $step)"

    say "building QCustomPlot and hidapi ($(about 2))"
    step=$SECONDS
    local cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake" -DKESTRIN_MINGW_THREADS=$threads
                 -DKESTRIN_WINDOWS_PREFIX="$stage$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" "${cmake_options[@]}")
    run qcustomplot.log cmake -S "$qcustomplot" -B "$work/build/qcustomplot" "${cross[@]}" -DUSE_QT_VERSION=5 \
        -DQt5_DIR="$stage$prefix/lib/cmake/Qt5"
    run qcustomplot.log cmake --build "$work/build/qcustomplot" -j "$jobs"
    DESTDIR=$stage run qcustomplot.log cmake --install "$work/build/qcustomplot"
    run hidapi.log cmake -S "$hidapi" -B "$work/build/hidapi" "${cross[@]}" -DHIDAPI_BUILD_HIDTEST=OFF
    run hidapi.log cmake --build "$work/build/hidapi" -j "$jobs"
    DESTDIR=$stage run hidapi.log cmake --install "$work/build/hidapi"
    say "  built in $(elapsed $step)"

    mkdir -p "$stage$prefix/logs"
    cp "$logs"/*.log "$stage$prefix/logs/"
    printf '%s\n' "$key_text" >"$stage$prefix/key.txt"
}

# One run at a time builds the libraries; another waits for it.
exec 9>"$cache/lock"
if [[ ! -f $prefix/key.txt ]] && ! flock -n 9; then
    say "waiting for another run building the libraries in $cache"
fi
flock 9
if [[ -f $prefix/key.txt ]]; then
    say "libraries: $prefix (built earlier)"
else
    # What an interrupted run left behind goes first. The build happens in a
    # folder of its own and moves into place only when it is complete.
    rm -rf "$cache"/tmp-* "$prefix"
    work=$(mktemp -d "$cache/tmp-$key-XXXXXX")
    # Stopped or failed, it leaves no build tree behind (about 1.5 GB).
    trap 'rm -rf "$work"' EXIT
    say "building the libraries for Windows into $prefix (once; $(about 47) in all)"
    build_libraries "$work"
    mv "$work/stage$prefix" "$prefix"
    rm -rf "$work"
    trap - EXIT
    say "libraries built in $(elapsed "$started")"
fi
flock -u 9

# --- The program --------------------------------------------------------------
say "building kestrin-control.exe"
step=$SECONDS
program=$out/program
cmake_args=(-S "$top" -B "$program" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64.cmake"
    -DKESTRIN_MINGW_THREADS=$threads -DKESTRIN_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release
    -DKESTRIN_BUILD_TESTS=OFF
    # The C and C++ runtimes as DLLs, shared with Qt's.
    -DCMAKE_EXE_LINKER_FLAGS=)
# A new cache folder (new sources or options) needs a new configuration.
if [[ -f $program/CMakeCache.txt ]] && ! grep -qF "KESTRIN_WINDOWS_PREFIX:UNINITIALIZED=$prefix" "$program/CMakeCache.txt" &&
   ! grep -qF "KESTRIN_WINDOWS_PREFIX:PATH=$prefix" "$program/CMakeCache.txt"; then
    rm -rf "$program"
fi
cmake "${cmake_args[@]}" >"$out/program-configure.log" 2>&1 ||
    { cat "$out/program-configure.log" >&2; fail "configuring the Windows program"; }
cmake --build "$program" -j "$(nproc)"

# --- The runnable folder and the installer, when the program changed ----------------
folder=$out/kestrin-control
version=$(sed -n 's/^project(KestrinControl VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
installer=$out/kestrin-control-$version-setup.exe
nsi=$top/packaging/windows/kestrin-control.nsi
if [[ -f $installer && -z $(find "$program/kestrin-control.exe" "$prefix/key.txt" "$nsi" "$0" -newer "$installer") ]]; then
    say "  $folder and $installer: up to date"
else
    rm -rf "$folder.tmp"
    mkdir -p "$folder.tmp"
    cp "$program/kestrin-control.exe" "$folder.tmp/"
    plugins=(platforms/qwindows styles/qwindowsvistastyle audio/qtaudio_windows mediaservice/qtmedia_audioengine
             imageformats/qico imageformats/qgif)
    for plugin in "${plugins[@]}"; do
        mkdir -p "$folder.tmp/$(dirname "$plugin")"
        cp "$prefix/plugins/$plugin.dll" "$folder.tmp/$plugin.dll"
    done
    # Every DLL the exe and the plugins import that is not Windows' own: from
    # the libraries' folders and the compiler's runtime, and theirs in turn.
    runtime=$(dirname "$($host-g++-$threads -print-libgcc-file-name)")
    search=("$prefix/bin" "$prefix/lib" "$runtime" "/usr/$host/lib")
    pending=("$folder.tmp/kestrin-control.exe")
    for plugin in "${plugins[@]}"; do pending+=("$folder.tmp/$plugin.dll"); done
    while ((${#pending[@]})); do
        file=${pending[0]}
        pending=("${pending[@]:1}")
        while read -r dll; do
            [[ -e $folder.tmp/$dll ]] && continue
            for dir in "${search[@]}"; do
                if [[ -f $dir/$dll ]]; then
                    cp "$dir/$dll" "$folder.tmp/$dll"
                    pending+=("$folder.tmp/$dll")
                    break
                fi
            done
        done < <($host-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
    done
    $host-strip --strip-unneeded "$folder.tmp"/*.exe "$folder.tmp"/*.dll "$folder.tmp"/*/*.dll
    rm -rf "$folder"
    mv "$folder.tmp" "$folder"
    say "  $folder: $(find "$folder" -type f | wc -l) files, $(du -sm "$folder" | cut -f1) MB, built in $(elapsed $step)"

    say "building the installer"
    # The uninstaller removes the files it installed, and no others.
    files=$out/installer-files.nsh
    (cd "$folder" && find . -type f | sed 's|^\./||' | sort | sed 's|/|\\|g; s|.*|    Delete "$INSTDIR\\&"|'
     cd "$folder" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r | sed 's|/|\\|g; s|.*|    RMDir "$INSTDIR\\&"|') >"$files"
    makensis -V2 -DVERSION="$version" -DSOURCE="$folder" -DFILES="$files" -DOUTFILE="$installer" \
        "$nsi" >"$out/installer.log" 2>&1 || { cat "$out/installer.log" >&2; fail "makensis"; }
    say "  $installer ($(du -sm "$installer" | cut -f1) MB)"
fi

# --- The simulated sensor ------------------------------------------------------------
sim=$out/simsensor
mkdir -p "$sim"
sim_sources=("$top"/tools/simsensor/{simsensor,simscript,hidinfo}.cpp "$top"/tools/simsensor/*.h)
if [[ ! -f $sim/libhidapi.dll ]] || [[ -n $(find "${sim_sources[@]}" "$prefix/key.txt" -newer "$sim/libhidapi.dll") ]]; then
    say "building the simulated sensor ($sim/libhidapi.dll)"
    # MinGW's own printf (%zu in the log lines), whose formats GCC still
    # checks against Microsoft's.
    $host-g++-posix -std=c++17 -O2 -Wall -Wextra -Werror -Wno-format -D__USE_MINGW_ANSI_STDIO=1 -shared -static \
        -o "$sim/libhidapi.dll.tmp" -I"$prefix/include/hidapi" -I"$top/tools/simsensor" "${sim_sources[@]:0:3}"
    mv "$sim/libhidapi.dll.tmp" "$sim/libhidapi.dll"
fi
say "done in $(elapsed "$started")"
