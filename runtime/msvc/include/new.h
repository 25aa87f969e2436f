// The new handler of MSVC's runtime, kept by the UCRT.
#pragma once

#include <vcruntime_new.h>

#ifdef __cplusplus
extern "C++" {
typedef int(__cdecl* _PNH)(size_t);
_ACRTIMP _PNH __cdecl _set_new_handler(_PNH);
_ACRTIMP _PNH __cdecl _query_new_handler(void);
}
extern "C" {
_ACRTIMP int __cdecl _set_new_mode(int);
_ACRTIMP int __cdecl _query_new_mode(void);
_ACRTIMP int __cdecl _callnewh(size_t);
}
#endif
