// Wine's <wchar.h> with the UCRT's conversion state (see corecrt.h) in place of wine's int, and
// the C99 functions that the UCRT defines
// inline and wine does not declare.
#pragma once
#define __WINE_WCHAR_H

#include <corecrt_wctype.h>
#include <corecrt_wdirect.h>
#include <corecrt_wio.h>
#include <corecrt_wprocess.h>
#include <corecrt_wstdio.h>
#include <corecrt_wstdlib.h>
#include <corecrt_wstring.h>
#include <corecrt_wtime.h>
#include <string.h>
#include <sys/stat.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef WCHAR_MIN
// Completes the wide-character header with conversion functions imported from the UCRT and small
// inline helpers for blocks of wchar_t. The helpers count in elements, not bytes, and do not stop
// at a null character. They are static in C and C++ alike, so each source file gets its own copy.
#define WCHAR_MIN 0U
#define WCHAR_MAX 0xffffU
#endif

#ifndef _WLOCALE_DEFINED
#define _WLOCALE_DEFINED
_ACRTIMP wchar_t* __cdecl _wsetlocale(int, const wchar_t*);
#endif

_ACRTIMP wint_t __cdecl btowc(int);
_ACRTIMP size_t __cdecl mbrlen(const char*, size_t, mbstate_t*);
// The state carries an unfinished character from one call to the next, so use the same
// zero-initialized object for the whole of one input.
_ACRTIMP size_t __cdecl mbrtowc(wchar_t*, const char*, size_t, mbstate_t*);
_ACRTIMP size_t __cdecl mbsrtowcs(wchar_t*, const char**, size_t, mbstate_t*);
_ACRTIMP size_t __cdecl wcrtomb(char*, wchar_t, mbstate_t*);
_ACRTIMP size_t __cdecl wcsrtombs(char*, const wchar_t**, size_t, mbstate_t*);
_ACRTIMP int __cdecl wctob(wint_t);
_ACRTIMP errno_t __cdecl wmemcpy_s(wchar_t*, size_t, const wchar_t*, size_t);
_ACRTIMP errno_t __cdecl wmemmove_s(wchar_t*, size_t, const wchar_t*, size_t);
_ACRTIMP long double __cdecl wcstold(const wchar_t*, wchar_t**);

// Records no orientation and never touches the stream; it merely echoes the mode, so a query with
// 0 answers 0.
static __inline int __cdecl fwide(FILE* stream, int mode) {
    (void)stream;
    return mode;
}

// A null state counts as the initial one.
static __inline int __cdecl mbsinit(const mbstate_t* state) {
    return state == NULL || state->_Wchar == 0;
}

static __inline const wchar_t* __cdecl wmemchr(const wchar_t* s, wchar_t c, size_t n) {
    for (; n != 0; ++s, --n)
        if (*s == c)
            return s;
    return NULL;
}

// Compares unsigned 16-bit units, not characters: 0xD83D, half of a surrogate pair, sorts before
// 0xFF5E. With n of 0 the blocks are equal.
static __inline int __cdecl wmemcmp(const wchar_t* a, const wchar_t* b, size_t n) {
    for (; n != 0; ++a, ++b, --n)
        if (*a != *b)
            return *a < *b ? -1 : 1;
    return 0;
}

// The blocks must not overlap; wmemmove handles those that do.
static __inline wchar_t* __cdecl wmemcpy(wchar_t* to, const wchar_t* from, size_t n) {
    return (wchar_t*)memcpy(to, from, n * sizeof(wchar_t));
}

static __inline wchar_t* __cdecl wmemmove(wchar_t* to, const wchar_t* from, size_t n) {
    return (wchar_t*)memmove(to, from, n * sizeof(wchar_t));
}

static __inline wchar_t* __cdecl wmemset(wchar_t* s, wchar_t c, size_t n) {
    for (size_t i = 0; i < n; ++i)
        s[i] = c;
    return s;
}

#ifdef __cplusplus
}
// Needs C++ linkage, as two overloads of one name cannot both have C linkage. The inner cast adds
// const to select the version above; without it the function would call itself endlessly.
extern "C++" inline wchar_t* __cdecl wmemchr(wchar_t* s, wchar_t c, size_t n) {
    return const_cast<wchar_t*>(wmemchr(const_cast<const wchar_t*>(s), c, n));
}
#endif
