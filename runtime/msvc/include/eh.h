// The terminate and unexpected handlers of the C++ runtime, as the UCRT declares them (wine's
// <eh.h> lacks the getters that the STL's <exception> calls).
#pragma once

#include <corecrt.h>

#ifndef __cplusplus
#error "eh.h is meant only for C++ applications"
#endif

#pragma pack(push, 8)

struct _EXCEPTION_POINTERS;

extern "C" {
typedef void(__cdecl* terminate_handler)(void);
typedef void(__cdecl* terminate_function)(void);
typedef void(__cdecl* unexpected_handler)(void);
typedef void(__cdecl* unexpected_function)(void);
typedef void(__cdecl* _se_translator_function)(unsigned int, struct _EXCEPTION_POINTERS*);

_ACRTIMP __declspec(noreturn) void __cdecl terminate(void) throw();
_ACRTIMP __declspec(noreturn) void __cdecl unexpected(void) noexcept(false);
_ACRTIMP terminate_handler __cdecl set_terminate(terminate_handler) throw();
_ACRTIMP terminate_handler __cdecl _get_terminate(void);
_ACRTIMP unexpected_handler __cdecl set_unexpected(unexpected_handler) throw();
_ACRTIMP unexpected_handler __cdecl _get_unexpected(void);
_ACRTIMP _se_translator_function __cdecl _set_se_translator(_se_translator_function);
_ACRTIMP int __cdecl _is_exception_typeof(const type_info&, struct _EXCEPTION_POINTERS*);
_VCRTIMP bool __cdecl __uncaught_exception(void);
_VCRTIMP int __cdecl __uncaught_exceptions(void);
}

#pragma pack(pop)
