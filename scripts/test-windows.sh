#!/usr/bin/env bash
# Builds the project for 64-bit Windows in both flavours and runs their tests under wine: mingw-w64
# (GCC's C++ ABI) first, then windows-msvc (MSVC's C++ ABI, clang-cl against the Microsoft STL).
# For each: installs the toolchain and wine when missing, builds the dependencies into their
# cache (reused when present), then configures, builds and tests the preset with a wine server
# running throughout. Ends with one line per flavour: its test counts and times.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --windows
# Wine maps non-ASCII file names to Linux names only under a UTF-8 locale.
export LANG=C.UTF-8

summaries=()
status=0

# flavour NAME PRESET DEPENDENCIES_SCRIPT DEPENDENCIES_FOLDER
flavour() {
    local name=$1 preset=$2 deps_script=$3 deps=$4
    local start=$SECONDS
    # Called in a list (|| below), the function runs without set -e: each step says so itself.
    bash "scripts/$deps_script" || return 1
    export WINEPREFIX=$deps/wine

    echo "== Windows build ($name)"
    cmake --preset "$preset" >"build/$preset.configure.log" 2>&1 ||
        { cat "build/$preset.configure.log"; return 1; }
    cmake --build --preset "$preset" || return 1
    local built=$SECONDS

    echo "== Windows tests ($name, wine)"
    # A persistent server saves each program seconds of wine's start and shutdown; wine's services
    # are started here, detached, because otherwise the first test starts them holding ctest's
    # output pipe, and ctest waits for them forever.
    # A server that still runs (one wine program is enough to start it) is as good.
    wineserver -p 2>/dev/null || true
    wine wineboot </dev/null >/dev/null 2>&1
    local tested=0
    ctest --preset "$preset" | tee "build/$preset.ctest.log" || tested=$?
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    local counts
    counts=$(grep -E '^[0-9]+% tests passed' "build/$preset.ctest.log" || echo "no test summary")
    summaries+=("Windows ($name): $counts; dependencies and build $((built - start)) s, tests $((SECONDS - built)) s")
    return "$tested"
}

flavour mingw-w64 windows build-windows-deps.sh \
    "${PEEC_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/peec/windows-deps}" || status=1
flavour msvc windows-msvc build-msvc-deps.sh \
    "${PEEC_WINDOWS_MSVC_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/peec/windows-msvc-deps}" || status=1

printf '%s\n' "${summaries[@]}"
exit "$status"
