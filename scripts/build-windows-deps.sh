#!/usr/bin/env bash
# Cross-builds, for 64-bit Windows, the dependencies the Debian packages do not ship: Xerces-C
# from Debian's own xerces-c source package. Everything lands in a cache outside the checkout,
# reused while its stamp matches:
#   xerces-c/   the installed Xerces (bin/ DLL, lib/ import library, include/, cmake/)
#   googletest/ GoogleTest and GoogleMock from Debian's googletest package, static, for the tests
#   boost/      include/boost, a link to the system's Boost headers and nothing else
#   bin/        every DLL the programs need beyond the system's: Xerces and the compiler's runtime
#   wine/       the wine prefix the programs run in
#   src/        the unpacked source
#   build/      the logs of the last build
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

deps=${PEEC_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/peec/windows-deps}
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

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi

stamp_file=$deps/xerces-c/peec-stamp
# What the cached build was made from; the source's Debian revision follows it, for information.
stamp() {
    local compiler
    compiler=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix 2>/dev/null || true)
    printf '%s\n' "xerces-c $xerces_version" "compiler $compiler" "${xerces_options[@]}"
}

# apt-get source needs deb-src entries; the machine's own deb entries give them, so that no
# archive host is named here. Only the new entries are updated, the other lists stay as they are.
ensure_deb_src() {
    if [[ -n $(apt-cache showsrc xerces-c 2>/dev/null) ]]; then return; fi
    local dir=/etc/apt/sources.list.d
    local sources=() lists=()
    for file in "$dir"/*.sources; do
        [[ -e $file && $file != "$dir/peec-deb-src.sources" ]] && sources+=("$file")
    done
    for file in /etc/apt/sources.list "$dir"/*.list; do
        [[ -e $file && $file != "$dir/peec-deb-src.list" ]] && lists+=("$file")
    done
    local written=()
    if ((${#sources[@]} > 0)); then
        # deb822: each enabled stanza whose Types include deb, again with Types: deb-src.
        awk '
            function flush() {
                if (n > 0 && is_deb && !disabled) {
                    if (printed++) print ""
                    for (i = 1; i <= n; i++) print lines[i]
                }
                n = 0; is_deb = 0; disabled = 0
            }
            FNR == 1 { flush() }
            /^[ \t]*$/ { flush(); next }
            /^#/ { next }
            tolower($0) ~ /^types:/ {
                split(substr($0, 7), types, /[ \t]+/)
                for (k in types) if (types[k] == "deb") is_deb = 1
                lines[++n] = "Types: deb-src"
                next
            }
            tolower($0) ~ /^enabled:[ \t]*no/ { disabled = 1 }
            { lines[++n] = $0 }
            END { flush() }' "${sources[@]}" |
            "${sudo_cmd[@]}" tee "$dir/peec-deb-src.sources" >/dev/null
        written+=(peec-deb-src.sources)
    fi
    if ((${#lists[@]} > 0)) && grep -qE '^[[:space:]]*deb[[:space:]]' "${lists[@]}"; then
        # One-line format: each deb line, again as deb-src.
        sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "${lists[@]}" |
            "${sudo_cmd[@]}" tee "$dir/peec-deb-src.list" >/dev/null
        written+=(peec-deb-src.list)
    fi
    if ((${#written[@]} == 0)); then
        echo "no apt source entries to derive deb-src entries from" >&2
        exit 1
    fi
    for file in "${written[@]}"; do
        "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q \
            -o "Dir::Etc::sourcelist=sources.list.d/$file" -o Dir::Etc::sourceparts=- \
            -o APT::Get::List-Cleanup=0
    done
}

build_xerces() {
    bash "$here/install-deps.sh" --windows
    ensure_deb_src

    rm -rf "${deps:?}/src" "$deps/build/xerces-c" "$deps/xerces-c"
    mkdir -p "$deps/src" "$deps/build"
    (cd "$deps/src" && apt-get source -q xerces-c)
    local source
    source=$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "xerces-c-$xerces_version*")
    if [[ -z $source ]]; then
        echo "Debian's xerces-c source is not version $xerces_version:" "$deps"/src/* >&2
        exit 1
    fi

    local start=$SECONDS
    cmake -S "$source" -B "$deps/build/xerces-c" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DPEEC_WINDOWS_DEPS="$deps" -DCMAKE_INSTALL_PREFIX="$deps/xerces-c" "${xerces_options[@]}" \
        >"$deps/build/xerces-c.configure.log" 2>&1 ||
        { cat "$deps/build/xerces-c.configure.log"; exit 1; }
    local configured=$SECONDS
    # Only the library: the tests and samples would need wine to run, and one of the tests
    # includes <Windows.h>, which a case-sensitive file system does not have.
    cmake --build "$deps/build/xerces-c" -j "$jobs" --target xerces-c >"$deps/build/xerces-c.build.log" 2>&1 ||
        { tail -50 "$deps/build/xerces-c.build.log"; exit 1; }
    local built=$SECONDS
    # The library's folder holds all of its install rules: DLL, import library, headers, CMake
    # package. The top-level install would also want the samples and a doc/html folder, which the
    # Debian tarball lacks.
    cmake -DCMAKE_INSTALL_CONFIG_NAME=Release -P "$deps/build/xerces-c/src/cmake_install.cmake" >/dev/null
    echo "xerces-c: configure $((configured - start)) s, build $((built - configured)) s ($jobs jobs)"

    local config=$deps/xerces-c/include/xercesc/util/Xerces_autoconf_config.hpp
    if ! grep -qE '^#define XERCES_XMLCH_T[[:space:]]+char16_t$' "$config"; then
        echo "XMLCh is not char16_t in $config" >&2
        exit 1
    fi
    printf '%s\n' "$(stamp)" "source: $(basename "$source")" >"$stamp_file"
    # A rebuild starts from scratch, so only the logs beside the tree are worth keeping.
    rm -rf "$deps/build/xerces-c"
}

current=$(stamp)
if [[ -f $stamp_file && $(head -n "$(wc -l <<<"$current")" "$stamp_file") == "$current" ]]; then
    echo "xerces-c: reusing $deps/xerces-c ($(tail -n 1 "$stamp_file"))"
else
    build_xerces
fi

# GoogleTest from the source Debian's googletest package installs, static: each test program
# links its own copy, and no gtest DLL has to be found at run time.
gtest_source=/usr/src/googletest
gtest_stamp_file=$deps/googletest/peec-stamp
gtest_stamp() {
    printf '%s\n' "googletest $(dpkg-query -W -f='${Version}' googletest 2>/dev/null || true)" \
        "compiler $(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix 2>/dev/null || true)"
}
build_googletest() {
    if [[ ! -f $gtest_source/CMakeLists.txt ]]; then
        local sudo_cmd=()
        if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
        "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -q --no-install-recommends googletest
    fi
    rm -rf "${deps:?}/googletest" "$deps/build/googletest"
    mkdir -p "$deps/build"
    local start=$SECONDS
    cmake -S "$gtest_source" -B "$deps/build/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DPEEC_WINDOWS_DEPS="$deps" -DCMAKE_INSTALL_PREFIX="$deps/googletest" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        >"$deps/build/googletest.configure.log" 2>&1 ||
        { cat "$deps/build/googletest.configure.log"; exit 1; }
    cmake --build "$deps/build/googletest" -j "$jobs" >"$deps/build/googletest.build.log" 2>&1 ||
        { tail -50 "$deps/build/googletest.build.log"; exit 1; }
    cmake --install "$deps/build/googletest" >/dev/null
    echo "googletest: built in $((SECONDS - start)) s"
    gtest_stamp >"$gtest_stamp_file"
    rm -rf "$deps/build/googletest"
}
if [[ -f $gtest_stamp_file && $(cat "$gtest_stamp_file") == "$(gtest_stamp)" ]]; then
    echo "googletest: reusing $deps/googletest"
else
    build_googletest
fi

# Boost is headers only: a folder with nothing but the link, so that the Windows include path
# never holds the Linux system's headers.
mkdir -p "$deps/boost/include"
ln -sfn /usr/include/boost "$deps/boost/include/boost"

# One folder for every DLL beyond the system's, for wine's search path and for copying beside
# the programs.
rm -rf "${deps:?}/bin"
mkdir -p "$deps/bin"
cp "$deps"/xerces-c/bin/*.dll "$deps/bin/"
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    path=$(realpath -m "$("$cxx" -print-file-name="$dll")")
    if [[ $path != /* ]]; then
        echo "$cxx does not know $dll" >&2
        exit 1
    fi
    cp "$path" "$deps/bin/"
done

if [[ ! -f $deps/wine/system.reg ]]; then
    start=$SECONDS
    # Without wine32 wineboot reports that syswow64 is missing; the 64-bit prefix works.
    WINEPREFIX=$deps/wine WINEDEBUG=-all wineboot --init >"$deps/build/wineboot.log" 2>&1
    WINEPREFIX=$deps/wine wineserver -w
    echo "wine prefix: created in $((SECONDS - start)) s"
fi

echo "Windows dependencies in $deps:"
echo "  Xerces-C:       $deps/xerces-c"
echo "  GoogleTest:     $deps/googletest"
echo "  Boost headers:  $deps/boost/include"
echo "  DLLs:           $deps/bin ($(cd "$deps/bin" && echo *.dll))"
echo "  wine prefix:    $deps/wine"
