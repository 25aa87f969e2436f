// Wine's <io.h> with open and sopen as the UCRT declares them, functions of their POSIX names
// (linked through oldnames.lib), where wine makes them macros that rename every member called
// open.
#pragma once

#include_next <io.h>

#undef open
#undef sopen

#ifdef __cplusplus
extern "C" {
#endif

_ACRTIMP int __cdecl open(const char*, int, ...);
_ACRTIMP int __cdecl sopen(const char*, int, int, ...);

#ifdef __cplusplus
}
#endif
