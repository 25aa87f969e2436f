// Wine's <time.h> with the UCRT's time-zone variables, which it reaches through functions (wine's
// header declares them as data that ucrtbase.dll does not export), and the UCRT's timespec, which
// the STL's threads take for their timeouts, and localtime_s and gmtime_s.
#pragma once

#include_next <time.h>

#ifdef __cplusplus
extern "C" {
#endif

struct _timespec32 {
    __time32_t tv_sec;
    long tv_nsec;
};

struct _timespec64 {
    __time64_t tv_sec;
    long tv_nsec;
};

struct timespec {
    time_t tv_sec;
    long tv_nsec;
};

#define TIME_UTC 1

_ACRTIMP int* __cdecl __daylight(void);
_ACRTIMP long* __cdecl __dstbias(void);
_ACRTIMP long* __cdecl __timezone(void);
_ACRTIMP char** __cdecl __tzname(void);
#define _daylight (*__daylight())
#define _dstbias (*__dstbias())
#define _timezone (*__timezone())
#define _tzname (__tzname())

// The UCRT's secure forms with a 64-bit time_t, which its header defines inline.
static __inline errno_t __cdecl localtime_s(struct tm* result, const time_t* time) {
    return _localtime64_s(result, time);
}
_ACRTIMP errno_t __cdecl _gmtime64_s(struct tm*, const __time64_t*);
static __inline errno_t __cdecl gmtime_s(struct tm* result, const time_t* time) {
    return _gmtime64_s(result, time);
}

_ACRTIMP int __cdecl _timespec32_get(struct _timespec32*, int);
_ACRTIMP int __cdecl _timespec64_get(struct _timespec64*, int);

static __inline int __cdecl timespec_get(struct timespec* time, int base) {
    return _timespec64_get((struct _timespec64*)time, base);
}

#ifdef __cplusplus
}
#endif
