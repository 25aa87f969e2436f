// Wine's <stdlib.h> with the module's own exit functions, and the quick-exit and abort-behaviour
// functions of the UCRT, which wine does not declare.
#pragma once

// atexit and _onexit belong to the module (the start-up library defines them, src/ModuleExit.cpp),
// not to the UCRT DLL, where wine's header imports them from.
#define atexit __wine_ucrt_atexit
#define _onexit __wine_ucrt_onexit
#include_next <stdlib.h>
#undef atexit
#undef _onexit
// As in the UCRT, whose <stdlib.h> gives the STL the errno values (ERANGE) it compares with.
#include <errno.h>

#ifdef __cplusplus
extern "C" {
#endif

int __cdecl atexit(void(__cdecl*)(void));
_onexit_t __cdecl _onexit(_onexit_t);
_ACRTIMP unsigned int __cdecl _set_abort_behavior(unsigned int flags, unsigned int mask);
_ACRTIMP __declspec(noreturn) void __cdecl quick_exit(int);
_ACRTIMP int __cdecl _crt_at_quick_exit(void(__cdecl*)(void));

static __inline int __cdecl at_quick_exit(void(__cdecl* function)(void)) {
    return _crt_at_quick_exit(function);
}

#ifdef __cplusplus
}
#endif
