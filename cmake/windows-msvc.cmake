# Cross-builds 64-bit Windows binaries in the MSVC ABI on Debian, with clang-cl (Debian's clang
# 16 in MSVC mode) against the Microsoft STL and wine's C runtime and Windows headers, linked by
# lld-link against wine's own DLLs; the programs run under wine. The dependencies (import
# libraries, the runtime stand-ins of runtime/msvc, the STL's compiled part, Xerces-C, GoogleTest,
# the wine prefix) come from scripts/build-msvc-deps.sh. A build with MSVC itself on Windows uses
# none of this file: the same CMake files, with the Visual Studio generator or Ninja.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

# Same defaults as scripts/build-msvc-deps.sh.
if(DEFINED ENV{PEEC_WINDOWS_MSVC_DEPS})
    set(_peec_msvc_deps "$ENV{PEEC_WINDOWS_MSVC_DEPS}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_peec_msvc_deps "$ENV{XDG_CACHE_HOME}/peec/windows-msvc-deps")
else()
    set(_peec_msvc_deps "$ENV{HOME}/.cache/peec/windows-msvc-deps")
endif()
set(PEEC_WINDOWS_MSVC_DEPS "${_peec_msvc_deps}" CACHE PATH
    "Windows (MSVC ABI) dependencies built by scripts/build-msvc-deps.sh")
# The Microsoft STL is used where it lies: beside the checkout unless PEEC_MSVC_STL names it.
if(DEFINED ENV{PEEC_MSVC_STL})
    set(_peec_msvc_stl "$ENV{PEEC_MSVC_STL}")
else()
    get_filename_component(_peec_msvc_stl "${CMAKE_CURRENT_LIST_DIR}/../../shared/msvc-stl" ABSOLUTE)
endif()
set(PEEC_MSVC_STL "${_peec_msvc_stl}" CACHE PATH "The Microsoft STL (its inc/ and src/)")
if(NOT EXISTS "${PEEC_MSVC_STL}/inc/yvals_core.h")
    message(FATAL_ERROR "no Microsoft STL in ${PEEC_MSVC_STL} (set PEEC_MSVC_STL)")
endif()

set(PEEC_WINE_INCLUDE /usr/include/wine/wine CACHE PATH "wine's msvcrt/ and windows/ headers (libwine-dev)")
set(PEEC_WINE_DLLS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows CACHE PATH "wine's 64-bit PE DLLs")
set(PEEC_LLVM_VERSION 16)

# CMake tells clang-cl from clang by the program's name, and Debian installs clang-cl only with
# clang-tools: scripts/build-msvc-deps.sh makes a link of that name to clang.
set(_peec_llvm_bin "${PEEC_WINDOWS_MSVC_DEPS}/llvm-bin")
if(NOT EXISTS "${_peec_llvm_bin}/clang-cl")
    message(FATAL_ERROR "no ${_peec_llvm_bin}/clang-cl: run scripts/build-msvc-deps.sh first")
endif()
set(CMAKE_C_COMPILER "${_peec_llvm_bin}/clang-cl")
set(CMAKE_CXX_COMPILER "${_peec_llvm_bin}/clang-cl")
set(CMAKE_LINKER lld-link-${PEEC_LLVM_VERSION})
set(CMAKE_AR llvm-lib-${PEEC_LLVM_VERSION})
set(CMAKE_RC_COMPILER llvm-rc-${PEEC_LLVM_VERSION})
set(CMAKE_MT /usr/lib/llvm-${PEEC_LLVM_VERSION}/bin/llvm-mt)
set(CMAKE_C_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET x86_64-pc-windows-msvc)

# The release runtime only (/MD): wine has no debug runtime.
set(CMAKE_MSVC_RUNTIME_LIBRARY MultiThreadedDLL)

# Include order: the runtime stand-ins (they wrap some of wine's headers), the STL, clang's own
# headers, wine's C runtime, wine's Windows API; nothing of the Linux system (/X).
# WINE_UNICODE_NATIVE makes WCHAR wchar_t, as in the Windows SDK; _ALLOW_KEYWORD_MACROS lets
# wine's windef.h define inline; the STL's vectorized algorithms are compiled assembly that is
# not built here. The buffer-overrun checks (/GS) stay on, as MSVC has them by default.
set(_peec_msvc_flags
    -fms-compatibility-version=19.38
    /X
    "/imsvc${CMAKE_CURRENT_LIST_DIR}/../runtime/msvc/include"
    "/imsvc${PEEC_MSVC_STL}/inc"
    "/imsvc/usr/lib/llvm-${PEEC_LLVM_VERSION}/lib/clang/${PEEC_LLVM_VERSION}/include"
    "/imsvc${PEEC_WINE_INCLUDE}/msvcrt"
    "/imsvc${PEEC_WINE_INCLUDE}/windows"
    /EHsc
    -DWINE_UNICODE_NATIVE
    -D_ALLOW_KEYWORD_MACROS
    -D_USE_STD_VECTOR_ALGORITHMS=0)
list(JOIN _peec_msvc_flags " " _peec_msvc_flags)
set(CMAKE_C_FLAGS_INIT "${_peec_msvc_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_peec_msvc_flags}")
# llvm-rc finds wine's headers for <winver.h> in the version resources; /C 1252 is the code page
# of the resource texts.
set(CMAKE_RC_FLAGS_INIT "/C 1252 -I${PEEC_WINE_INCLUDE}/windows -I${PEEC_WINE_INCLUDE}/msvcrt")

# Linked against import libraries made from wine's DLLs and the start-up library; none of
# MSVC's default libraries exist here.
foreach(_peec_kind EXE SHARED MODULE)
    set(CMAKE_${_peec_kind}_LINKER_FLAGS_INIT "/nodefaultlib /libpath:${PEEC_WINDOWS_MSVC_DEPS}/import-libs /libpath:${PEEC_WINDOWS_MSVC_DEPS}/runtime/lib")
endforeach()
set(_peec_msvc_libraries peec_msvc_runtime.lib peec_msvc_stl.lib msvcp140.lib msvcp140_1.lib
    msvcp140_2.lib msvcp140_atomic_wait.lib vcruntime140.lib ucrtbase.lib oldnames.lib
    kernel32.lib user32.lib advapi32.lib shell32.lib ole32.lib)
# While scripts/build-msvc-deps.sh builds the start-up library itself, nothing can be linked yet.
if(PEEC_MSVC_RUNTIME_BOOTSTRAP)
    set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
    list(REMOVE_ITEM _peec_msvc_libraries peec_msvc_runtime.lib peec_msvc_stl.lib)
endif()
list(JOIN _peec_msvc_libraries " " _peec_msvc_libraries)
set(CMAKE_C_STANDARD_LIBRARIES "${_peec_msvc_libraries}" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "${_peec_msvc_libraries}" CACHE STRING "" FORCE)

set(CMAKE_FIND_ROOT_PATH
    ${PEEC_WINDOWS_MSVC_DEPS}/xerces-c
    ${PEEC_WINDOWS_MSVC_DEPS}/googletest
    ${PEEC_WINDOWS_MSVC_DEPS}/boost
    ${PEEC_WINDOWS_MSVC_DEPS}/nlohmann_json)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(Boost_NO_BOOST_CMAKE ON)

# The DLLs the programs need beyond wine's own (Xerces), and the prefix they run in.
set(PEEC_WINDOWS_DLL_DIR "${PEEC_WINDOWS_MSVC_DEPS}/bin" CACHE PATH "Folder holding the DLLs the Windows programs need")
set(PEEC_WINE_PREFIX "${PEEC_WINDOWS_MSVC_DEPS}/wine" CACHE PATH "Wine prefix the programs run in")

find_program(PEEC_WINE NAMES wine wine64 REQUIRED)
# See cmake/mingw-w64-x86_64.cmake for the wine server the tests want running.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env
    WINEPREFIX=${PEEC_WINE_PREFIX}
    WINEPATH=Z:${PEEC_WINDOWS_DLL_DIR}
    PEEC_WINE=${PEEC_WINE}
    ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
