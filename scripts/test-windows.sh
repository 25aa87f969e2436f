#!/usr/bin/env bash
# Builds the project for 64-bit Windows and runs its tests under wine: installs the toolchain
# and wine when missing, cross-builds the dependencies into their cache (reused when present),
# then configures, builds and tests the windows preset with a wine server running throughout.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS

bash scripts/install-deps.sh --windows
bash scripts/build-windows-deps.sh
deps=${PEEC_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/peec/windows-deps}
export WINEPREFIX=$deps/wine
# Wine maps non-ASCII file names to Linux names only under a UTF-8 locale.
export LANG=C.UTF-8

echo "== Windows build (mingw-w64)"
cmake --preset windows >build/windows.configure.log 2>&1 || { cat build/windows.configure.log; exit 1; }
cmake --build --preset windows
built=$SECONDS

echo "== Windows tests (wine)"
# A persistent server saves each program seconds of wine's start and shutdown; wine's services
# are started here, detached, because otherwise the first test starts them holding ctest's
# output pipe, and ctest waits for them forever.
# A server that still runs (one wine program is enough to start it) is as good.
wineserver -p 2>/dev/null || true
wine wineboot </dev/null >/dev/null 2>&1
status=0
ctest --preset windows || status=$?
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
echo "Windows: dependencies and build $((built - start)) s, tests $((SECONDS - built)) s"
exit "$status"
