#!/usr/bin/env bash
# Installs, on Debian 12, the cross toolchain and wine that the Windows build and its tests need,
# and dpkg-dev for fetching the Xerces source, when they are not there yet. Without --no-install-recommends wine brings about a hundred
# desktop packages along.
set -euo pipefail

packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine dpkg-dev)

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
    # env inside sudo, because sudo drops the caller's environment
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
