#!/usr/bin/env bash
# Installs, on Debian 12, the packages the build and the tests need that are not there yet:
#   install-deps.sh            the Linux build and its tests
#   install-deps.sh --windows  the Windows cross builds and their tests: mingw-w64, wine, ninja,
#                              dpkg-dev for fetching the Xerces-C source, and for the MSVC-ABI
#                              flavour clang, lld and the LLVM tools with wine's headers; the
#                              JSON library's headers, which both flavours link from the system
set -euo pipefail

packages=(
    cmake make g++ pkg-config binutils
    libxerces-c-dev libboost-dev
    libgtest-dev libgmock-dev
    valgrind
    clang libclang-rt-14-dev clang-format clang-tidy git python3
    # the Debian packages and their check, the manual page's check, the completion's test and
    # the mapping files' schemas
    dpkg-dev lintian mandoc bash-completion libxml2-utils
    # the language server's JSON, and the editor that its test drives
    nlohmann-json3-dev neovim
)
apt_options=()
if [[ ${1:-} == --windows ]]; then
    packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine dpkg-dev googletest ninja-build
        clang-16 lld-16 llvm-16 libwine-dev nlohmann-json3-dev)
    # Without it wine brings about a hundred desktop packages along.
    apt_options=(--no-install-recommends)
fi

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
        apt-get install -y -q "${apt_options[@]}" "${missing[@]}"
fi
