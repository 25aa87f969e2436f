#!/usr/bin/env bash
# Configures and builds one flavour of the project: build.sh DIR [CMAKE_OPTION ...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
jobs=$(nproc)
mkdir -p "$(dirname "$dir")"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPEEC_WERROR=ON "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j "$jobs"
