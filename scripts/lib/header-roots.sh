# shellcheck shell=bash
# The system's header-only libraries, for a cross build whose include path must never hold the
# Linux system's headers: each is a folder of the dependencies' cache holding nothing but links
# to the system's files, made with scripts/lib/cache-lock.sh's cache_provide.
#
#   source scripts/lib/header-roots.sh
#   provide_header_roots CACHE
#       CACHE/boost/include/boost: Boost's headers.
#       CACHE/nlohmann_json/{include/nlohmann,share/cmake/nlohmann_json}: JSON for Modern C++ and
#       its CMake package, which finds the headers beside itself, three folders up.

boost_current() { [[ $(readlink "$1/include/boost") == /usr/include/boost ]]; }
build_boost() {
    mkdir -p "$1/include"
    ln -s /usr/include/boost "$1/include/boost"
}

nlohmann_json_current() {
    [[ $(readlink "$1/include/nlohmann") == /usr/include/nlohmann &&
        $(readlink "$1/share/cmake/nlohmann_json") == /usr/share/cmake/nlohmann_json ]]
}
build_nlohmann_json() {
    mkdir -p "$1/include" "$1/share/cmake"
    ln -s /usr/include/nlohmann "$1/include/nlohmann"
    ln -s /usr/share/cmake/nlohmann_json "$1/share/cmake/nlohmann_json"
}

provide_header_roots() {
    local cache=$1
    cache_provide "$cache/boost" boost_current build_boost
    cache_provide "$cache/nlohmann_json" nlohmann_json_current build_nlohmann_json
}
