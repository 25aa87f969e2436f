# Cross-builds 64-bit Windows binaries on Debian with mingw-w64 and runs them under wine.
# Xerces-C, GoogleTest and the Boost include folder come from scripts/build-windows-deps.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PEEC_MINGW_TRIPLET x86_64-w64-mingw32)
# The posix flavour, for std::thread and std::mutex.
set(CMAKE_C_COMPILER ${PEEC_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PEEC_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PEEC_MINGW_TRIPLET}-windres)

# Same default as scripts/build-windows-deps.sh.
if(DEFINED ENV{PEEC_WINDOWS_DEPS})
    set(_peec_windows_deps "$ENV{PEEC_WINDOWS_DEPS}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_peec_windows_deps "$ENV{XDG_CACHE_HOME}/peec/windows-deps")
else()
    set(_peec_windows_deps "$ENV{HOME}/.cache/peec/windows-deps")
endif()
set(PEEC_WINDOWS_DEPS "${_peec_windows_deps}" CACHE PATH "Windows dependencies built by scripts/build-windows-deps.sh")

# Only these roots are searched for headers, libraries and packages, so nothing of the Linux
# system (/usr/include above all) reaches the Windows build. The boost and nlohmann_json roots
# hold nothing but links to the system's header-only libraries, which are the same on both
# platforms.
set(CMAKE_FIND_ROOT_PATH
    /usr/${PEEC_MINGW_TRIPLET}
    ${PEEC_WINDOWS_DEPS}/xerces-c
    ${PEEC_WINDOWS_DEPS}/googletest
    ${PEEC_WINDOWS_DEPS}/boost
    ${PEEC_WINDOWS_DEPS}/nlohmann_json)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Boost's CMake package on this machine describes the Linux installation.
set(Boost_NO_BOOST_CMAKE ON)

# The DLLs the programs need beyond the system's: Xerces and the compiler's runtime, gathered
# in one folder by scripts/build-windows-deps.sh.
set(PEEC_WINDOWS_DLL_DIR "${PEEC_WINDOWS_DEPS}/bin" CACHE PATH "Folder holding the DLLs the Windows programs need")
set(PEEC_WINE_PREFIX "${PEEC_WINDOWS_DEPS}/wine" CACHE PATH "Wine prefix the programs run in")

# Debian 12's wine script runs wine64 when wine32 is not installed; wine64 is not on PATH there.
find_program(PEEC_WINE NAMES wine wine64 REQUIRED)
# wine-run.sh keeps wine's diagnostics out of the programs' output (WINEDEBUG=-all) and names
# the DLL when one is missing, which wine otherwise reports only as exit status 53. Wine maps
# / to Z:. Before running many programs, start a persistent server and wine's services with
#   WINEPREFIX=... wineserver -p && WINEPREFIX=... wine wineboot </dev/null >/dev/null 2>&1
# Without the server each start and exit costs seconds; with the server but without the
# services, the first program starts them holding its output pipe open, and ctest waits forever.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env
    WINEPREFIX=${PEEC_WINE_PREFIX}
    WINEPATH=Z:${PEEC_WINDOWS_DLL_DIR}
    PEEC_WINE=${PEEC_WINE}
    ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
