// The base definitions that the Microsoft STL and the UCRT headers expect of the compiler's
// runtime: calling-convention and import macros, the packing of the library's structures, and
// the few types the runtime defines itself. The declarations follow Microsoft's documentation of
// the x64 ABI; wine's C runtime headers (corecrt.h) supply the C types.
#pragma once
#define _VCRUNTIME_H

#include <corecrt.h>
#include <vadefs.h>

#define _VCRTIMP __declspec(dllimport)
#define _CRTIMP __declspec(dllimport)
#ifndef _ACRTIMP
#define _ACRTIMP __declspec(dllimport)
#endif

#ifdef __cplusplus
#define _CRT_BEGIN_C_HEADER extern "C" {
#define _CRT_END_C_HEADER }
#else
#define _CRT_BEGIN_C_HEADER
#define _CRT_END_C_HEADER
#endif

#define _CRT_PACKING 8
#define _CRT_UNUSED(x) (void)x
#define __CLR_OR_THIS_CALL
#define _PGLOBAL

#ifndef _HAS_NODISCARD
#if defined(__has_cpp_attribute)
#if __has_cpp_attribute(nodiscard) >= 201603L
#define _HAS_NODISCARD 1
#endif
#endif
#endif
#ifndef _HAS_NODISCARD
#define _HAS_NODISCARD 0
#endif
#if _HAS_NODISCARD
#define _NODISCARD [[nodiscard]]
#else
#define _NODISCARD
#endif
#define _HAS_EXCEPTIONS 1
#define __CRTDECL __cdecl
#define __CLRCALL_PURE_OR_CDECL __cdecl
#define __CLRCALL_OR_CDECL __cdecl
#define __CLRCALL_PURE_OR_STDCALL __stdcall
#define _CONST_RETURN const
#define _CRT_GUARDOVERFLOW
#define _CRT_HYBRIDPATCHABLE
#define _VCRT_ALLOCATOR __declspec(allocator)
#define _VCRT_RESTRICT __declspec(restrict)
#define _VCRT_NOALIAS __declspec(noalias)
#define _CRT_ALIGN(x) __declspec(align(x))
#define _VCRT_ALIGN(x) __declspec(align(x))
#define _CRT_SECURE_CPP_NOTHROW throw()
#define _CRT_DEPRECATE_TEXT(text) __declspec(deprecated(text))
#define _CRT_INSECURE_DEPRECATE(replacement)
#define _CRT_INSECURE_DEPRECATE_MEMORY(replacement)
#define _CRT_OBSOLETE(replacement)
#define _VCRUNTIME_DISABLED_WARNINGS
#define _UCRT_DISABLED_WARNINGS

#define _CRT_STRINGIZE_(x) #x
#define _CRT_STRINGIZE(x) _CRT_STRINGIZE_(x)
#define _CRT_WIDE_(s) L##s
#define _CRT_WIDE(s) _CRT_WIDE_(s)
#define _CRT_CONCATENATE_(a, b) a##b
#define _CRT_CONCATENATE(a, b) _CRT_CONCATENATE_(a, b)
#define _CRT_UNPARENTHESIZE_(...) __VA_ARGS__
#define _CRT_UNPARENTHESIZE(...) _CRT_UNPARENTHESIZE_ __VA_ARGS__

// Nothing here builds the runtime itself, so the runtime's own export marks stay empty.
#ifndef _CRTIMP2
#define _CRTIMP2
#endif
#ifndef _MRTIMP2
#define _MRTIMP2
#endif

// The language mode the STL builds for, from the compiler's /std: option.
#ifndef _HAS_CXX17
#if defined(_MSVC_LANG) && _MSVC_LANG > 201402L
#define _HAS_CXX17 1
#else
#define _HAS_CXX17 0
#endif
#endif
#ifndef _HAS_CXX20
#if _HAS_CXX17 && _MSVC_LANG > 201703L
#define _HAS_CXX20 1
#else
#define _HAS_CXX20 0
#endif
#endif
#ifndef _HAS_CXX23
#if _HAS_CXX20 && _MSVC_LANG > 202002L
#define _HAS_CXX23 1
#else
#define _HAS_CXX23 0
#endif
#endif

// The codecvt ids of the char16_t, char32_t and char8_t facets live in a satellite DLL of the
// Visual C++ runtime that wine does not have; declared here without an import, a program that
// uses those facets does not link.
#define _CRT_SATELLITE_CODECVT_IDS_NOIMPORT
// What the STL takes from the runtime's satellite DLLs, msvcp140_1.dll (memory resources) and
// msvcp140_2.dll (special math functions).
#define _CRT_SATELLITE_1 __declspec(dllimport)
#define _CRT_SATELLITE_2 __declspec(dllimport)

#ifdef __cplusplus
extern "C++" {
template <typename CountofType, size_t SizeOfArray>
char (*__countof_helper(CountofType (&array)[SizeOfArray]))[SizeOfArray];
}
#define __crt_countof(array) (sizeof(*__countof_helper(array)) + 0)
#else
#define __crt_countof(array) (sizeof(array) / sizeof(array[0]))
#endif
#ifndef _countof
#define _countof __crt_countof
#endif

#ifdef __cplusplus
namespace std {
typedef decltype(nullptr) nullptr_t;
}
using ::std::nullptr_t;
#endif

_CRT_BEGIN_C_HEADER
_ACRTIMP __declspec(noreturn) void __cdecl _invalid_parameter_noinfo_noreturn(void);
#define _CRT_SECURE_INVALID_PARAMETER(expression) _invalid_parameter_noinfo_noreturn()

// The cookie of the compiler's buffer-overrun checks (/GS), drawn by each module's entry point.
extern uintptr_t __security_cookie;
void __cdecl __security_init_cookie(void);
_CRT_END_C_HEADER
