#!/usr/bin/env bash
# Installs, on Debian 12, the packages the build and the tests need that are not there yet.
set -euo pipefail

packages=(
    cmake make g++ pkg-config binutils
    libxerces-c-dev libboost-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    valgrind
    clang libclang-rt-14-dev clang-format git
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    echo "installing: ${missing[*]}" >&2
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi
