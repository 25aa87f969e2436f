#!/usr/bin/env bash
# Builds, for 64-bit Windows in the MSVC ABI (cmake/windows-msvc.cmake), what the windows-msvc
# preset links and runs with. Everything lands in a cache outside the checkout, each part reused
# while it is current:
#   llvm-bin/     clang-cl, a link to Debian's clang (CMake knows clang-cl by its name)
#   import-libs/  import libraries made from the export tables of wine's own DLLs (the UCRT, the
#                 Visual C++ runtime, kernel32, ...), and oldnames.lib for the POSIX names
#   runtime/      lib/: the start-up library of runtime/msvc and the STL's compiled part
#   xerces-c/     Xerces-C 3.2.4 from Debian's source, as xerces-c_3_2.dll
#   googletest/   GoogleTest and GoogleMock from Debian's googletest package, static
#   boost/        include/boost, a link to the system's Boost headers and nothing else
#   nlohmann_json/ links to the system's JSON for Modern C++ (headers only) and its CMake package
#   bin/          the DLLs the programs need beyond wine's own: Xerces
#   wine/         the wine prefix the programs run in
#   build/        the logs of the last build
# The Microsoft STL is used where it lies: ../shared/msvc-stl beside the checkout, or PEEC_MSVC_STL.
# Runs at the same time share the cache (scripts/lib/cache-lock.sh).
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
source "$here/lib/cache-lock.sh"
source "$here/lib/deb-source.sh"
source "$here/lib/header-roots.sh"

deps=${PEEC_WINDOWS_MSVC_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/peec/windows-msvc-deps}
# Absolute, as the installs below put it after DESTDIR.
deps=$(realpath -m -s "$deps")
stl=${PEEC_MSVC_STL:-$root/../shared/msvc-stl}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
toolchain=$root/cmake/windows-msvc.cmake
llvm=16
wine_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
xerces_version=3.2.4

if [[ ! -f $stl/inc/yvals_core.h ]]; then
    echo "no Microsoft STL in $stl (set PEEC_MSVC_STL)" >&2
    exit 1
fi
stl=$(cd "$stl" && pwd)
export PEEC_WINDOWS_MSVC_DEPS=$deps PEEC_MSVC_STL=$stl

bash "$here/install-deps.sh" --windows

version_of() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }
# What every part built with the toolchain depends on: the compiler, the headers and the
# toolchain file itself.
toolchain_stamp=$(
    printf '%s\n' "clang $(version_of "clang-$llvm")" "lld $(version_of "lld-$llvm")" \
        "wine $(version_of libwine-dev)" "stl $(head -n 1 "$stl/README.md" 2>/dev/null || true)"
    cat "$toolchain" "$root"/runtime/msvc/include/* | sha256sum
)
# A part is current while its stamp file holds exactly the given text.
stamp_matches() { [[ -f $1/peec-stamp && $(<"$1/peec-stamp") == "$2" ]]; }

cache_lock "$deps"
mkdir -p "$deps/build"

llvm_bin_current() { [[ $(readlink "$1/clang-cl") == "/usr/bin/clang-$llvm" ]]; }
build_llvm_bin() { ln -s "/usr/bin/clang-$llvm" "$1/clang-cl"; }
cache_provide "$deps/llvm-bin" llvm_bin_current build_llvm_bin

# Import libraries from the DLLs that the programs run with, so that every name the DLL exports
# can be linked (wine's own lib*.a lack most of them). oldnames.lib gives each of the UCRT's
# underscored names (_stricmp) its POSIX name (stricmp), which MSVC's oldnames.lib maps, and the
# functions of time that the UCRT's headers define inline (ftime, time) their 64-bit exports, so
# that a configure check linking them by name finds them as it does with MSVC.
import_dlls=(ucrtbase vcruntime140 vcruntime140_1 msvcp140 msvcp140_1 msvcp140_2
    msvcp140_atomic_wait kernel32 user32 advapi32 shell32 ole32 version psapi)
import_stamp=$(printf '%s\n' "llvm $(version_of "llvm-$llvm")" "wine $(version_of libwine)" \
    "${import_dlls[@]}" "oldnames 2")
import_libs_current() { stamp_matches "$1" "$import_stamp"; }
exports_of() {
    "llvm-readobj-$llvm" --coff-exports "$1" | sed -n 's/^  Name: \(..*\)$/\1/p'
}
build_import_libs() {
    local stage=$1 work=$2 dll
    for dll in "${import_dlls[@]}"; do
        { echo "LIBRARY $dll.dll"; echo EXPORTS; exports_of "$wine_dlls/$dll.dll"; } >"$work/$dll.def"
        "llvm-dlltool-$llvm" -m i386:x86-64 -d "$work/$dll.def" -l "$stage/$dll.lib"
    done
    exports_of "$wine_dlls/ucrtbase.dll" | sort -u >"$work/ucrt-names"
    {
        echo "LIBRARY ucrtbase.dll"
        echo EXPORTS
        # NAME == IMPORTNAME: NAME links to the DLL's IMPORTNAME.
        sed -n 's/^_\([a-z][a-z0-9_]*\)$/\1/p' "$work/ucrt-names" | sort -u |
            comm -23 - "$work/ucrt-names" | sed 's/.*/& == _&/'
        local name
        for name in ftime time mktime localtime gmtime ctime difftime; do
            if grep -qx "_${name}64" "$work/ucrt-names" && ! grep -qx "$name" "$work/ucrt-names"; then
                echo "$name == _${name}64"
            fi
        done
    } >"$work/oldnames.def"
    "llvm-dlltool-$llvm" -m i386:x86-64 -d "$work/oldnames.def" -l "$stage/oldnames.lib"
    printf '%s\n' "$import_stamp" >"$stage/peec-stamp"
}
cache_provide "$deps/import-libs" import_libs_current build_import_libs

# The start-up library and the STL's compiled part, from runtime/msvc and the STL's src/.
runtime_stamp=$(
    printf '%s\n' "$toolchain_stamp"
    (cd "$root/runtime/msvc" && find CMakeLists.txt include src -type f | LC_ALL=C sort | xargs cat) | sha256sum
)
runtime_current() { stamp_matches "$1" "$runtime_stamp"; }
build_runtime() {
    local stage=$1 work=$2
    local start=$SECONDS
    cmake -S "$root/runtime/msvc" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DPEEC_MSVC_RUNTIME_BOOTSTRAP=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" \
        >"$deps/build/runtime.configure.log" 2>&1 ||
        { cat "$deps/build/runtime.configure.log"; exit 1; }
    cmake --build "$work/build" -j "$jobs" >"$deps/build/runtime.build.log" 2>&1 ||
        { tail -50 "$deps/build/runtime.build.log"; exit 1; }
    cmake --install "$work/build" >/dev/null
    echo "runtime: built in $((SECONDS - start)) s"
    printf '%s\n' "$runtime_stamp" >"$stage/peec-stamp"
}
cache_provide "$deps/runtime" runtime_current build_runtime

# XMLCh as char16_t, as in the other builds: the project's XML layer holds Xerces' text as
# std::u16string and hands XMLCh* to char16_t* (src/xml). Xerces' own MSVC build takes wchar_t;
# nothing of Xerces crosses the plug-in's binary boundary, so the choice stays inside the
# binaries built here. The plug-in never fetches anything, so no network accessor.
xerces_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -Dtranscoder=windows
    -Dmessage-loader=inmemory
    -Dnetwork=OFF
    -Dxmlch-type=char16_t
    -Dthreads=ON
)
xerces_stamp=$(printf '%s\n' "xerces-c $xerces_version" "$runtime_stamp" "${xerces_options[@]}")
xerces_current() {
    [[ -f $1/peec-stamp && $(head -n "$(wc -l <<<"$xerces_stamp")" "$1/peec-stamp") == "$xerces_stamp" ]]
}
# Installed with the cache's own path as prefix, through DESTDIR, so that what the install
# writes names the place the part is renamed to.
build_xerces() {
    local stage=$1 work=$2
    deb_source_fetch xerces-c "$work/src" "$work/apt"
    local source
    source=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "xerces-c-$xerces_version*")
    if [[ -z $source ]]; then
        echo "Debian's xerces-c source is not version $xerces_version:" "$work"/src/* >&2
        exit 1
    fi
    local start=$SECONDS
    cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$deps/xerces-c" "${xerces_options[@]}" \
        >"$deps/build/xerces-c.configure.log" 2>&1 ||
        { cat "$deps/build/xerces-c.configure.log"; exit 1; }
    local configured=$SECONDS
    cmake --build "$work/build" -j "$jobs" --target xerces-c >"$deps/build/xerces-c.build.log" 2>&1 ||
        { tail -50 "$deps/build/xerces-c.build.log"; exit 1; }
    local built=$SECONDS
    DESTDIR=$work/root cmake -DCMAKE_INSTALL_CONFIG_NAME=Release -P "$work/build/src/cmake_install.cmake" >/dev/null
    rmdir "$stage"
    mv -T "$work/root$deps/xerces-c" "$stage"
    echo "xerces-c: configure $((configured - start)) s, build $((built - configured)) s ($jobs jobs)"
    if [[ ! -f $stage/bin/xerces-c_3_2.dll ]]; then
        echo "no xerces-c_3_2.dll in $stage/bin" >&2
        exit 1
    fi
    printf '%s\n' "$xerces_stamp" "source: $(basename "$source")" >"$stage/peec-stamp"
}
cache_provide "$deps/xerces-c" xerces_current build_xerces

# GoogleTest, static, with the DLL runtime (/MD) like everything else (its build would take the
# static one).
gtest_source=/usr/src/googletest
gtest_stamp=$(printf '%s\n' "googletest $(version_of googletest)" "$runtime_stamp")
googletest_current() { stamp_matches "$1" "$gtest_stamp"; }
build_googletest() {
    local stage=$1 work=$2
    local start=$SECONDS
    cmake -S "$gtest_source" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$deps/googletest" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_SHARED_LIBS=OFF -Dgtest_force_shared_crt=ON \
        >"$deps/build/googletest.configure.log" 2>&1 ||
        { cat "$deps/build/googletest.configure.log"; exit 1; }
    cmake --build "$work/build" -j "$jobs" >"$deps/build/googletest.build.log" 2>&1 ||
        { tail -50 "$deps/build/googletest.build.log"; exit 1; }
    DESTDIR=$work/root cmake --install "$work/build" >/dev/null
    rmdir "$stage"
    mv -T "$work/root$deps/googletest" "$stage"
    echo "googletest: built in $((SECONDS - start)) s"
    printf '%s\n' "$gtest_stamp" >"$stage/peec-stamp"
}
cache_provide "$deps/googletest" googletest_current build_googletest

provide_header_roots "$deps"

# The Visual C++ runtime and the UCRT are wine's own DLLs, found in its system folder.
dll_sources=("$deps"/xerces-c/bin/*.dll)
bin_current() {
    local held wanted source
    held=$(cd "$1" && find . -mindepth 1 -printf '%P\n' | sort)
    wanted=$(for source in "${dll_sources[@]}"; do basename "$source"; done | sort)
    [[ $held == "$wanted" ]] || return 1
    for source in "${dll_sources[@]}"; do
        cmp -s "$source" "$1/$(basename "$source")" || return 1
    done
}
build_bin() { cp "${dll_sources[@]}" "$1/"; }
cache_provide "$deps/bin" bin_current build_bin

wine_current() { [[ -f $1/system.reg ]]; }
build_wine() {
    local start=$SECONDS
    # See scripts/build-windows-deps.sh: the server is not to hold the cache's lock.
    WINEPREFIX=$1 WINEDEBUG=-all wineboot --init >"$deps/build/wineboot.log" 2>&1 {cache_lock_fd}>&-
    WINEPREFIX=$1 wineserver -w
    echo "wine prefix: created in $((SECONDS - start)) s"
}
cache_provide "$deps/wine" wine_current build_wine

echo "Windows (MSVC ABI) dependencies in $deps:"
echo "  Microsoft STL:  $stl"
echo "  import libs:    $deps/import-libs"
echo "  runtime:        $deps/runtime/lib"
echo "  Xerces-C:       $deps/xerces-c"
echo "  GoogleTest:     $deps/googletest"
echo "  DLLs:           $deps/bin ($(cd "$deps/bin" && echo *.dll))"
echo "  wine prefix:    $deps/wine"
