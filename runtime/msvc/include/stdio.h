// Wine's <stdio.h>, the C99 scanf forms that the UCRT defines inline and wine leaves out, and the
// UCRT's access to a stream's buffer, which the STL's file buffers use.
#pragma once

#include_next <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

_ACRTIMP errno_t __cdecl _get_stream_buffer_pointers(FILE* stream, char*** base, char*** next,
                                                     int** count);

static __inline int __cdecl vfscanf(FILE* stream, const char* format, va_list args) {
    return __stdio_common_vfscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, stream, format, NULL, args);
}

static __inline int __cdecl vscanf(const char* format, va_list args) {
    return vfscanf(stdin, format, args);
}

static __inline int __cdecl vsscanf(const char* buffer, const char* format, va_list args) {
    return __stdio_common_vsscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, buffer, (size_t)-1, format,
                                  NULL, args);
}

static __inline int __cdecl vfwscanf(FILE* stream, const wchar_t* format, va_list args) {
    return __stdio_common_vfwscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, stream, format, NULL, args);
}

static __inline int __cdecl vwscanf(const wchar_t* format, va_list args) {
    return vfwscanf(stdin, format, args);
}

static __inline int __cdecl vswscanf(const wchar_t* buffer, const wchar_t* format, va_list args) {
    return __stdio_common_vswscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, buffer, (size_t)-1, format,
                                   NULL, args);
}

#ifdef __cplusplus
}
#endif
