#!/usr/bin/env bash
# wine-run.sh PROGRAM [ARGUMENT ...]: runs a Windows program under wine, as the Windows build's
# CMAKE_CROSSCOMPILING_EMULATOR. WINEPREFIX and WINEPATH come from the caller's environment.
# With WINEDEBUG=-all a missing DLL ends the program with status 53 and no word; the program is
# then run once more with wine's loader messages on, so that the failure names the DLL.
wine=${PEEC_WINE:-wine}
WINEDEBUG=-all "$wine" "$@"
status=$?
if [[ $status -eq 53 ]]; then
    WINEDEBUG=-all,err+module "$wine" "$@" 2>&1 >/dev/null </dev/null | grep 'err:module' >&2
    echo "wine-run.sh: $1 could not start (status 53): a DLL it needs is missing" >&2
fi
exit "$status"
