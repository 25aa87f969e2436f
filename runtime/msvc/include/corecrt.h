// Wine's <corecrt.h> and the UCRT's conversion state, which the STL passes to the runtime: 8
// bytes, where wine's <wchar.h> has an int.
#pragma once

#include_next <corecrt.h>

#ifndef _MBSTATET_DEFINED
#define _MBSTATET_DEFINED
#ifdef __cplusplus
extern "C" {
#endif
typedef struct _Mbstatet {
    unsigned long _Wchar;
    unsigned short _Byte;
    unsigned short _State;
} _Mbstatet;
typedef _Mbstatet mbstate_t;
#ifdef __cplusplus
}
#endif
#endif
