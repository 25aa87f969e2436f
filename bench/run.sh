#!/usr/bin/env bash
# Builds the loading benchmark in Release and runs it over 10,000, 100,000 and 1,000,000 entries:
# first load against the bare parse, getState against std::map, the product walk against a
# length-sum floor, peak memory, tshost batch over 1,000,000 cases against its floor and the
# CSV pass-through, and tshost explain against tshost run on three million-entry files. Takes
# about twelve minutes.
#
#   bash bench/run.sh [peec_bench options]       e.g. --reps 3, --sizes 10000,100000
#
# The report goes to standard output and to $OUT/report.txt, the load times to $OUT/load.dat, and
# with gnuplot installed the load-time plot to $OUT/load.png and the ratio to the bare parse to
# $OUT/ratio.png (OUT: build/bench/results, or PEEC_BENCH_OUT).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PEEC_BENCH_BUILD:-build/bench}
out=${PEEC_BENCH_OUT:-$build/results}
mkdir -p "$build" "$out"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPEEC_BENCH=ON \
    >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target peec_bench >"$build/build.log" 2>&1 ||
    { tail -n 40 "$build/build.log"; exit 1; }
"$build/bin/peec_bench" --data "$out/load.dat" "$@" | tee "$out/report.txt"
if command -v gnuplot >/dev/null; then
    gnuplot -e "data='$out/load.dat'; output='$out/load.png'" bench/load.gp
    gnuplot -e "data='$out/load.dat'; output='$out/ratio.png'" bench/ratio.gp
    echo "plots: $out/load.png, $out/ratio.png"
fi
