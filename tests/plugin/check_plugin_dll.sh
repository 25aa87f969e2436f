#!/usr/bin/env bash
# check_plugin_dll.sh OBJDUMP PLUGIN HOSTLIB: the Windows plug-in exports exactly its two entry
# points under their plain names, imports exactly the host's two log functions from
# tshostmain.dll, and needs no DLL beyond Xerces, the compiler's runtime and the system's; the
# host library exports both functions.
set -euo pipefail
objdump=$1 plugin=$2 hostlib=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

headers=$("$objdump" -p "$plugin")
# The name table of the export directory: "[   0] norvikLoadPlugin" and so on.
exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
    awk '/^\t\[/ {print $NF}' | sort | tr '\n' ' ')
[[ $exports == "norvikLoadPlugin norvikUnloadPlugin " ]] || fail "exports are: $exports"

# Member names imported from one DLL: the lines after its "DLL Name:" up to the blank line.
imports_from() {
    awk -v dll="$1" '
        /DLL Name:/ { inside = ($3 == dll); next }
        inside && /^$/ { inside = 0 }
        inside && NF >= 3 && $1 ~ /^[0-9a-f]+$/ { print $NF }' <<<"$headers"
}
log_function=_ZN14Troubleshooter3Log4_logENS_8LogLevelERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE
get_singleton=_ZN14Troubleshooter9SingletonINS_3LogEE12getSingletonEv
from_host=$(imports_from tshostmain.dll | sort | tr '\n' ' ')
[[ $from_host == "$log_function $get_singleton " ]] || fail "imports from tshostmain.dll: $from_host"

allowed='^(tshostmain\.dll|libxerces-c\.dll|libstdc\+\+-6\.dll|libgcc_s_seh-1\.dll|libwinpthread-1\.dll|msvcrt\.dll|kernel32\.dll|user32\.dll|advapi32\.dll|ntdll\.dll|api-ms-win-.*\.dll)$'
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
