#!/usr/bin/env bash
# Runs clang-tidy (the repository's .clang-tidy: the naming style) on every source file of the
# project in the build tree BUILD_DIR, which must have compile_commands.json: tidy.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
root=$(pwd)
# Sources of the project only, from the compile database (not generated files).
python3 -c '
import json, sys
root = sys.argv[2]
for entry in json.load(open(sys.argv[1])):
    path = entry["file"]
    if path.startswith(root + "/") and "/build/" not in path[len(root):]:
        print(path)
' "$build/compile_commands.json" "$root" | sort -u | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet
