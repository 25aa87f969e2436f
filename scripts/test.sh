#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: a normal build and an
# AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

echo "== normal build"
bash scripts/build.sh build/release
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== sanitizer build (ASan+UBSan)"
bash scripts/build.sh build/asan -DPEEC_SANITIZE=ON -DPEEC_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan --output-on-failure -j "$jobs" -LE no-asan
