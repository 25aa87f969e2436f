#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: a normal build (valgrind's memcheck
# included) and the naming check on it, an AddressSanitizer + UndefinedBehaviorSanitizer build, a
# ThreadSanitizer build for the threading test, the Windows build with its tests under wine, and,
# when clang is there, short runs of the fuzz targets (PEEC_FUZZ_SECONDS each, 60 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
# A fresh clone has no build folder; build.sh writes its configure log beside the build tree.
mkdir -p build

echo "== format (clang-format)"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== normal build"
bash scripts/build.sh build/release
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== naming (clang-tidy)"
bash scripts/tidy.sh build/release

echo "== sanitizer build (ASan+UBSan)"
bash scripts/build.sh build/asan -DPEEC_SANITIZE=ON -DPEEC_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE no-asan

echo "== ThreadSanitizer build (tests labelled tsan)"
cmake --preset tsan >build/tsan.configure.log 2>&1 || { cat build/tsan.configure.log; exit 1; }
cmake --build --preset tsan -j "$jobs" --target reliability_tests
# setarch -R: ThreadSanitizer cannot map its shadow under the kernel's full address randomisation.
setarch "$(uname -m)" -R ctest --preset tsan

echo "== Windows build (mingw-w64) and its tests under wine"
bash scripts/test-windows.sh

if command -v clang++ >/dev/null 2>&1; then
    echo "== fuzz build (clang, libFuzzer) and short fuzz runs"
    CC=clang CXX=clang++ bash scripts/build.sh build/fuzz -DPEEC_TESTS=OFF -DPEEC_BENCH=OFF \
        -DPEEC_FUZZ_SECONDS="${PEEC_FUZZ_SECONDS:-60}"
    ctest --test-dir build/fuzz/fuzz --output-on-failure -L fuzz -j "$jobs"
else
    echo "== no clang++: fuzz runs skipped"
fi
