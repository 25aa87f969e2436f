#!/usr/bin/env bash
# check_plugin_binary.sh PLUGIN PROBE HOSTLIB: the plug-in exports exactly its two entry points,
# needs libtshostmain.so and finds it through $ORIGIN, imports the host's two log functions, and
# loads from its own folder with no LD_LIBRARY_PATH.
set -euo pipefail
plugin=$1 probe=$2 hostlib=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

exports=$(nm -D --defined-only "$plugin" | awk '{print $3}' | sort | tr '\n' ' ')
[[ $exports == "norvikLoadPlugin norvikUnloadPlugin " ]] || fail "exports are: $exports"

dynamic=$(readelf -d "$plugin")
grep -q 'NEEDED.*\[libtshostmain.so\]' <<<"$dynamic" || fail "no DT_NEEDED libtshostmain.so"
grep -q 'RUNPATH.*\[\$ORIGIN\]' <<<"$dynamic" || fail "no RUNPATH \$ORIGIN"

imports=$(nm -DC --undefined-only "$plugin")
grep -q 'Troubleshooter::Log::_log(Troubleshooter::LogLevel, std::__cxx11::basic_string<char16_t' \
    <<<"$imports" || fail "Log::_log is not imported"
grep -q 'Troubleshooter::Singleton<Troubleshooter::Log>::getSingleton()' <<<"$imports" ||
    fail "getSingleton is not imported"

host=$(nm -DC --defined-only "$hostlib")
grep -q ' T Troubleshooter::Log::_log(Troubleshooter::LogLevel, std::__cxx11::basic_string<char16_t' \
    <<<"$host" || fail "libtshostmain.so does not define Log::_log"
grep -q 'Troubleshooter::Singleton<Troubleshooter::Log>::getSingleton()' <<<"$host" ||
    fail "libtshostmain.so does not define getSingleton"

env -u LD_LIBRARY_PATH "$probe" "$plugin" || fail "the probe could not load the plug-in"
echo "plug-in binary ok"
