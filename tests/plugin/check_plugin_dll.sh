#!/usr/bin/env bash
# check_plugin_dll.sh OBJDUMP ABI PLUGIN HOSTLIB: the Windows plug-in exports exactly its two
# entry points under their plain names, imports exactly the host's two log functions from
# tshostmain.dll under the names of its C++ ABI (gcc for mingw-w64, msvc for the MSVC build), and
# needs no DLL beyond Xerces, its compiler's runtime and the system's; the host library exports
# both functions.
set -euo pipefail
objdump=$1 abi=$2 plugin=$3 hostlib=$4
fail() { echo "FAIL: $*" >&2; exit 1; }

case $abi in
gcc)
    log_function=_ZN14Troubleshooter3Log4_logENS_8LogLevelERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE
    get_singleton=_ZN14Troubleshooter9SingletonINS_3LogEE12getSingletonEv
    xerces=libxerces-c.dll
    runtime='libstdc\+\+-6\.dll|libgcc_s_seh-1\.dll|libwinpthread-1\.dll|msvcrt\.dll'
    ;;
msvc)
    log_function='?_log@Log@Troubleshooter@@QEAAXW4LogLevel@2@AEBV?$basic_string@_WU?$char_traits@_W@std@@V?$allocator@_W@2@@std@@@Z'
    get_singleton='?getSingleton@?$Singleton@VLog@Troubleshooter@@@Troubleshooter@@SAAEAVLog@2@XZ'
    # Xerces' own MSVC build names its DLL so.
    xerces=xerces-c_3_2.dll
    # The Visual C++ 2015-2022 runtime and the Universal CRT (api-ms-win-crt-* from MSVC's own
    # libraries, ucrtbase.dll from those made of wine's DLLs).
    runtime='vcruntime140(_1)?\.dll|msvcp140(_1|_2|_atomic_wait)?\.dll|ucrtbase\.dll|api-ms-win-crt-.*\.dll'
    ;;
*) fail "unknown ABI $abi (gcc or msvc)" ;;
esac

headers=$("$objdump" -p "$plugin")
# The name table of the export directory: "[   0] norvikLoadPlugin" and so on.
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
    awk '/^\t\[/ {print $NF}' | sort | tr '\n' ' ')
[[ $exports == "norvikLoadPlugin norvikUnloadPlugin " ]] || fail "exports are: $exports"

# Member names imported from one DLL: the lines after its "DLL Name:" up to the blank line.
imports_from() {
    awk -v dll="$1" '
        /DLL Name:/ { inside = (tolower($3) == tolower(dll)); next }
        inside && /^$/ { inside = 0 }
        inside && NF >= 3 && $1 ~ /^[0-9a-f]+$/ { print $NF }' <<<"$headers"
}
from_host=$(imports_from tshostmain.dll | LC_ALL=C sort | tr '\n' ' ')
expected=$(printf '%s\n' "$log_function" "$get_singleton" | LC_ALL=C sort | tr '\n' ' ')
[[ $from_host == "$expected" ]] || fail "imports from tshostmain.dll: $from_host"
[[ -n $(imports_from "$xerces") ]] || fail "imports nothing from $xerces"

allowed="^(tshostmain\\.dll|${xerces//./\\.}|$runtime|kernel32\\.dll|user32\\.dll|advapi32\\.dll|ntdll\\.dll|api-ms-win-.*\\.dll)$"
dlls=$(awk '/DLL Name:/ {print $3}' <<<"$headers")
while read -r dll; do
    [[ ${dll,,} =~ $allowed ]] || fail "needs $dll"
done <<<"$dlls"

host=$("$objdump" -p "$hostlib" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p')
grep -qF "$log_function" <<<"$host" || fail "tshostmain.dll does not export Log::_log"
grep -qF "$get_singleton" <<<"$host" || fail "tshostmain.dll does not export getSingleton"

echo "exports: $exports"
echo "from tshostmain.dll: $from_host"
echo "DLLs: $(tr '\n' ' ' <<<"$dlls")"
echo "plug-in DLL ok"
