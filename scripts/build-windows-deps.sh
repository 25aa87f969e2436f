#!/usr/bin/env bash
# Cross-builds, for 64-bit Windows, the dependencies the Debian packages do not ship: Xerces-C
# from Debian's own xerces-c source package. Everything lands in a cache outside the checkout,
# each part reused while it is current:
#   xerces-c/   the installed Xerces (bin/ DLL, lib/ import library, include/, cmake/)
#   googletest/ GoogleTest and GoogleMock from Debian's googletest package, static, for the tests
#   boost/      include/boost, a link to the system's Boost headers and nothing else
#   nlohmann_json/ links to the system's JSON for Modern C++ (headers only) and its CMake package
#   bin/        every DLL the programs need beyond the system's: Xerces and the compiler's runtime
#   wine/       the wine prefix the programs run in
#   build/      the logs of the last build
# Runs at the same time share the cache (scripts/lib/cache-lock.sh): one checks and builds while
# the others wait, and a part is made privately and renamed into place, so a run that only reuses
# the cache changes nothing in it.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/cache-lock.sh"
source "$here/lib/deb-source.sh"
source "$here/lib/header-roots.sh"

deps=${PEEC_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/peec/windows-deps}
# Absolute, as the installs below put it after DESTDIR.
deps=$(realpath -m -s "$deps")
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
toolchain=$here/../cmake/mingw-w64-x86_64.cmake
triplet=x86_64-w64-mingw32
cxx=$triplet-g++-posix
xerces_version=3.2.4

# XMLCh as char16_t, as on Linux: the project's own text is char16_t on both platforms, and only
# the binary boundary uses wchar_t on Windows.
# The plug-in never fetches anything, so no network accessor.
xerces_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -Dtranscoder=windows
    -Dmessage-loader=inmemory
    -Dnetwork=OFF
    -Dxmlch-type=char16_t
    -Dthreads=ON
)

# Earlier versions of this script added deb-src entries to the machine's sources for apt-get
# source, as /etc/apt/sources.list.d/peec-deb-src.sources and .list; the source is now fetched
# with private entries (scripts/lib/deb-source.sh), so what they left is taken away. The source
# indexes they fetched go with the machine's next apt-get update.
remove_old_deb_src() {
    local old=()
    for file in /etc/apt/sources.list.d/peec-deb-src.sources /etc/apt/sources.list.d/peec-deb-src.list; do
        [[ -e $file ]] && old+=("$file")
    done
    if ((${#old[@]} == 0)); then return; fi
    local sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
    echo "removing the deb-src entries an earlier run added: ${old[*]}"
    "${sudo_cmd[@]}" rm -f "${old[@]}"
}

# What the cached build was made from; the source's Debian revision follows it, for information.
stamp() {
    local compiler
    compiler=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix 2>/dev/null || true)
    printf '%s\n' "xerces-c $xerces_version" "compiler $compiler" "${xerces_options[@]}"
}
xerces_stamp=$(stamp)
xerces_current() {
    [[ -f $1/peec-stamp && $(head -n "$(wc -l <<<"$xerces_stamp")" "$1/peec-stamp") == "$xerces_stamp" ]]
}

# Installed with the cache's own path as prefix, through DESTDIR, so that whatever the install
# writes the prefix into names the place the part is renamed to.
build_xerces() {
    local stage=$1 work=$2
    bash "$here/install-deps.sh" --windows
    deb_source_fetch xerces-c "$work/src" "$work/apt"
    local source
    source=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "xerces-c-$xerces_version*")
    if [[ -z $source ]]; then
        echo "Debian's xerces-c source is not version $xerces_version:" "$work"/src/* >&2
        exit 1
    fi

    mkdir -p "$deps/build"
    local start=$SECONDS
    cmake -S "$source" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DPEEC_WINDOWS_DEPS="$deps" -DCMAKE_INSTALL_PREFIX="$deps/xerces-c" "${xerces_options[@]}" \
        >"$deps/build/xerces-c.configure.log" 2>&1 ||
        { cat "$deps/build/xerces-c.configure.log"; exit 1; }
    local configured=$SECONDS
    # Only the library: the tests and samples would need wine to run, and one of the tests
    # includes <Windows.h>, which a case-sensitive file system does not have.
    cmake --build "$work/build" -j "$jobs" --target xerces-c >"$deps/build/xerces-c.build.log" 2>&1 ||
        { tail -50 "$deps/build/xerces-c.build.log"; exit 1; }
    local built=$SECONDS
    # The library's folder holds all of its install rules: DLL, import library, headers, CMake
    # package. The top-level install would also want the samples and a doc/html folder, which the
    # Debian tarball lacks.
    DESTDIR=$work/root cmake -DCMAKE_INSTALL_CONFIG_NAME=Release -P "$work/build/src/cmake_install.cmake" >/dev/null
    rmdir "$stage"
    mv -T "$work/root$deps/xerces-c" "$stage"
    echo "xerces-c: configure $((configured - start)) s, build $((built - configured)) s ($jobs jobs)"

    local config=$stage/include/xercesc/util/Xerces_autoconf_config.hpp
    if ! grep -qE '^#define XERCES_XMLCH_T[[:space:]]+char16_t$' "$config"; then
        echo "XMLCh is not char16_t in $config" >&2
        exit 1
    fi
    printf '%s\n' "$xerces_stamp" "source: $(basename "$source")" >"$stage/peec-stamp"
}

remove_old_deb_src
cache_lock "$deps"
cache_provide "$deps/xerces-c" xerces_current build_xerces

# GoogleTest from the source Debian's googletest package installs, static: each test program
# links its own copy, and no gtest DLL has to be found at run time.
gtest_source=/usr/src/googletest
gtest_stamp=$(printf '%s\n' "googletest $(dpkg-query -W -f='${Version}' googletest 2>/dev/null || true)" \
    "compiler $(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix 2>/dev/null || true)")
googletest_current() {
    [[ -f $1/peec-stamp && $(<"$1/peec-stamp") == "$gtest_stamp" ]]
}
build_googletest() {
    local stage=$1 work=$2
    if [[ ! -f $gtest_source/CMakeLists.txt ]]; then
        local sudo_cmd=()
        if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
        "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -q --no-install-recommends googletest
    fi
    mkdir -p "$deps/build"
    local start=$SECONDS
    cmake -S "$gtest_source" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DPEEC_WINDOWS_DEPS="$deps" -DCMAKE_INSTALL_PREFIX="$deps/googletest" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        >"$deps/build/googletest.configure.log" 2>&1 ||
        { cat "$deps/build/googletest.configure.log"; exit 1; }
    cmake --build "$work/build" -j "$jobs" >"$deps/build/googletest.build.log" 2>&1 ||
        { tail -50 "$deps/build/googletest.build.log"; exit 1; }
    # As for Xerces: the pkg-config files hold the prefix.
    DESTDIR=$work/root cmake --install "$work/build" >/dev/null
    rmdir "$stage"
    mv -T "$work/root$deps/googletest" "$stage"
    echo "googletest: built in $((SECONDS - start)) s"
    printf '%s\n' "$gtest_stamp" >"$stage/peec-stamp"
}
cache_provide "$deps/googletest" googletest_current build_googletest

# Boost and JSON for Modern C++ are headers only: folders with nothing but links, so that the
# Windows include path never holds the Linux system's headers.
provide_header_roots "$deps"

# One folder for every DLL beyond the system's, for wine's search path and for copying beside
# the programs: current while it holds exactly these files, each the same as its source.
dll_sources=("$deps"/xerces-c/bin/*.dll)
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    path=$(realpath -m "$("$cxx" -print-file-name="$dll")")
    if [[ $path != /* ]]; then
        echo "$cxx does not know $dll" >&2
        exit 1
    fi
    dll_sources+=("$path")
done
bin_current() {
    local held wanted source
    held=$(cd "$1" && find . -mindepth 1 -printf '%P\n' | sort)
    wanted=$(for source in "${dll_sources[@]}"; do basename "$source"; done | sort)
    [[ $held == "$wanted" ]] || return 1
    for source in "${dll_sources[@]}"; do
        cmp -s "$source" "$1/$(basename "$source")" || return 1
    done
}
build_bin() {
    cp "${dll_sources[@]}" "$1/"
}
cache_provide "$deps/bin" bin_current build_bin

wine_current() { [[ -f $1/system.reg ]]; }
build_wine() {
    local start=$SECONDS
    mkdir -p "$deps/build"
    # Without wine32 wineboot reports that syswow64 is missing; the 64-bit prefix works. The wine
    # server it starts is not to hold the cache's lock; the prefix is complete once it has ended.
    WINEPREFIX=$1 WINEDEBUG=-all wineboot --init >"$deps/build/wineboot.log" 2>&1 {cache_lock_fd}>&-
    WINEPREFIX=$1 wineserver -w
    echo "wine prefix: created in $((SECONDS - start)) s"
}
cache_provide "$deps/wine" wine_current build_wine

echo "Windows dependencies in $deps:"
echo "  Xerces-C:       $deps/xerces-c"
echo "  GoogleTest:     $deps/googletest"
echo "  Boost headers:  $deps/boost/include"
echo "  DLLs:           $deps/bin ($(cd "$deps/bin" && echo *.dll))"
echo "  wine prefix:    $deps/wine"
