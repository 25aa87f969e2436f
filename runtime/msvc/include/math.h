// Wine's <math.h>, completed to what the UCRT declares: the long double forms (long double is
// double in this ABI, so each calls its double form), the C99 functions wine leaves out, and in
// C++ the classification and comparison functions, which the UCRT defines as overloads where
// wine has macros that would break the STL's <cmath>.
#pragma once

#include_next <math.h>

#undef fpclassify
#undef signbit
#undef isinf
#undef isnan
#undef isnormal
#undef isfinite

#ifdef __cplusplus
extern "C" {
#endif

// Both types keep their own width, which fits x64, where float and double arithmetic is done in
// the operands' own precision.
typedef float float_t;
typedef double double_t;

// The inline functions further down call erfc, fma and nan, so these declarations have to come
// before them.
_ACRTIMP double __cdecl erfc(double);
_ACRTIMP float __cdecl erfcf(float);
_ACRTIMP double __cdecl fma(double, double, double);
_ACRTIMP float __cdecl fmaf(float, float, float);
_ACRTIMP double __cdecl nan(const char*);
_ACRTIMP float __cdecl nanf(const char*);
_ACRTIMP double __cdecl nexttoward(double, long double);
_ACRTIMP float __cdecl nexttowardf(float, long double);
// The test functions take a pointer and answer the FP_ class as a short; the fpclassify overloads
// below rest on them.
_ACRTIMP short __cdecl _dtest(double*);
_ACRTIMP short __cdecl _fdtest(float*);
_ACRTIMP short __cdecl _ldtest(long double*);
_ACRTIMP short __cdecl _ldclass(long double);
_ACRTIMP int __cdecl _ldsign(long double);
// The three comparison functions answer one _FP_ mask bit, or 0 when either operand is a NaN.
_ACRTIMP int __cdecl _dpcomp(double, double);
_ACRTIMP int __cdecl _fdpcomp(float, float);
_ACRTIMP int __cdecl _ldpcomp(long double, long double);

// The cast names the double form explicitly, so an overload for long double cannot be picked and
// lead back here. It loses nothing, since both types have the same 64 bits. Being static inline,
// each source file gets its own copy and nothing is imported under the long double name.
static __inline long double __cdecl acosl(long double x) {
    return acos((double)x);
}
static __inline long double __cdecl asinl(long double x) {
    return asin((double)x);
}
static __inline long double __cdecl atanl(long double x) {
    return atan((double)x);
}
static __inline long double __cdecl ceill(long double x) {
    return ceil((double)x);
}
static __inline long double __cdecl cosl(long double x) {
    return cos((double)x);
}
static __inline long double __cdecl coshl(long double x) {
    return cosh((double)x);
}
static __inline long double __cdecl expl(long double x) {
    return exp((double)x);
}
static __inline long double __cdecl fabsl(long double x) {
    return fabs((double)x);
}
static __inline long double __cdecl floorl(long double x) {
    return floor((double)x);
}
static __inline long double __cdecl logl(long double x) {
    return log((double)x);
}
static __inline long double __cdecl log10l(long double x) {
    return log10((double)x);
}
static __inline long double __cdecl sinl(long double x) {
    return sin((double)x);
}
static __inline long double __cdecl sinhl(long double x) {
    return sinh((double)x);
}
static __inline long double __cdecl sqrtl(long double x) {
    return sqrt((double)x);
}
static __inline long double __cdecl tanl(long double x) {
    return tan((double)x);
}
static __inline long double __cdecl tanhl(long double x) {
    return tanh((double)x);
}
static __inline long double __cdecl acoshl(long double x) {
    return acosh((double)x);
}
static __inline long double __cdecl asinhl(long double x) {
    return asinh((double)x);
}
static __inline long double __cdecl atanhl(long double x) {
    return atanh((double)x);
}
static __inline long double __cdecl cbrtl(long double x) {
    return cbrt((double)x);
}
static __inline long double __cdecl erfl(long double x) {
    return erf((double)x);
}
// Calls erfc rather than computing 1 - erf(x): at x = 10, erf rounds to 1 and the difference would
// be 0, while erfc still gives about 2e-45.
static __inline long double __cdecl erfcl(long double x) {
    return erfc((double)x);
}
static __inline long double __cdecl exp2l(long double x) {
    return exp2((double)x);
}
// Keeps the digits that exp(x) - 1 would lose: for x = 1e-20 that difference is 0, while expm1
// gives 1e-20.
static __inline long double __cdecl expm1l(long double x) {
    return expm1((double)x);
}
static __inline long double __cdecl lgammal(long double x) {
    return lgamma((double)x);
}
static __inline long double __cdecl log1pl(long double x) {
    return log1p((double)x);
}
static __inline long double __cdecl log2l(long double x) {
    return log2((double)x);
}
static __inline long double __cdecl logbl(long double x) {
    return logb((double)x);
}
static __inline long double __cdecl nearbyintl(long double x) {
    return nearbyint((double)x);
}
static __inline long double __cdecl rintl(long double x) {
    return rint((double)x);
}
// Halfway cases go away from zero whatever the rounding mode: 2.5 gives 3, where rintl in the
// default mode gives 2.
static __inline long double __cdecl roundl(long double x) {
    return round((double)x);
}
static __inline long double __cdecl tgammal(long double x) {
    return tgamma((double)x);
}
static __inline long double __cdecl truncl(long double x) {
    return trunc((double)x);
}
// The first argument is the ordinate despite its name x, and the order is passed on unchanged:
// atan2l(1, 0) is pi/2, atan2l(0, 1) is 0.
static __inline long double __cdecl atan2l(long double x, long double y) {
    return atan2((double)x, (double)y);
}
// The result takes the sign of x: fmodl(-5, 3) is -2.
static __inline long double __cdecl fmodl(long double x, long double y) {
    return fmod((double)x, (double)y);
}
static __inline long double __cdecl powl(long double x, long double y) {
    return pow((double)x, (double)y);
}
static __inline long double __cdecl copysignl(long double x, long double y) {
    return copysign((double)x, (double)y);
}
static __inline long double __cdecl fdiml(long double x, long double y) {
    return fdim((double)x, (double)y);
}
static __inline long double __cdecl fmaxl(long double x, long double y) {
    return fmax((double)x, (double)y);
}
static __inline long double __cdecl fminl(long double x, long double y) {
    return fmin((double)x, (double)y);
}
static __inline long double __cdecl hypotl(long double x, long double y) {
    return hypot((double)x, (double)y);
}
static __inline long double __cdecl nextafterl(long double x, long double y) {
    return nextafter((double)x, (double)y);
}
// Rounds the quotient to the nearest integer where fmodl truncates it: for 5 and 3 the quotient
// becomes 2 and the result -1, while fmodl gives 2.
static __inline long double __cdecl remainderl(long double x, long double y) {
    return remainder((double)x, (double)y);
}
static __inline long double __cdecl fmal(long double x, long double y, long double z) {
    return fma((double)x, (double)y, (double)z);
}
// Splits x into a fraction of magnitude in [0.5, 1) and a power of two: 8 gives 0.5 with exponent
// 4. Zero gives 0 for both.
static __inline long double __cdecl frexpl(long double x, int* exponent) {
    return frexp((double)x, exponent);
}
static __inline long double __cdecl ldexpl(long double x, int exponent) {
    return ldexp((double)x, exponent);
}
static __inline long double __cdecl modfl(long double x, long double* integral) {
    // modf stores through a double*, and long double* is a different pointer type even at equal
    // size, so the whole part passes through a local.
    double whole;
    // Both parts keep the sign of x: -3.25 gives -0.25 and a whole part of -3.
    double fraction = modf((double)x, &whole);
    *integral = whole;
    return fraction;
}
static __inline long double __cdecl nanl(const char* tag) {
    return nan(tag);
}
// nextafter is enough here, because the second argument is no wider than a double.
static __inline long double __cdecl nexttowardl(long double x, long double y) {
    return nextafter((double)x, (double)y);
}
static __inline long double __cdecl remquol(long double x, long double y, int* quotient) {
    return remquo((double)x, (double)y, quotient);
}
static __inline long double __cdecl scalbnl(long double x, int exponent) {
    return scalbn((double)x, exponent);
}
static __inline long double __cdecl scalblnl(long double x, __msvcrt_long exponent) {
    return scalbln((double)x, exponent);
}
static __inline int __cdecl ilogbl(long double x) {
    return ilogb((double)x);
}
// Rounds by the current rounding mode, whereas llroundl sends halves away from zero.
static __inline __int64 __cdecl llrintl(long double x) {
    return llrint((double)x);
}
static __inline __int64 __cdecl llroundl(long double x) {
    return llround((double)x);
}
// The result is a 32-bit long on Windows, so a value such as 3e9 fits llrintl but not this
// function.
static __inline __msvcrt_long __cdecl lrintl(long double x) {
    return lrint((double)x);
}
static __inline __msvcrt_long __cdecl lroundl(long double x) {
    return lround((double)x);
}

#ifdef __cplusplus
}

// The comparison masks of _dpcomp.
#define _FP_LT 1
// Each mask is a bit of its own, so the templates below can test two outcomes at once by or-ing
// them.
#define _FP_EQ 2
#define _FP_GT 4

extern "C++" {
// The address is that of the by-value parameter, so the caller's variable is never exposed to the
// test function.
inline int fpclassify(float x) {
    return _fdtest(&x);
}
inline int fpclassify(double x) {
    return _dtest(&x);
}
inline int fpclassify(long double x) {
    return _ldtest(&x);
}
// Reads the sign bit rather than comparing with zero, so -0.0 answers true.
inline bool signbit(float x) {
    return _fdsign(x) != 0;
}
inline bool signbit(double x) {
    return _dsign(x) != 0;
}
inline bool signbit(long double x) {
    return _ldsign(x) != 0;
}
// These overloads let the comparison templates reach the function for their operand type.
inline int _fpcomp(float x, float y) {
    return _fdpcomp(x, y);
}
inline int _fpcomp(double x, double y) {
    return _dpcomp(x, y);
}
inline int _fpcomp(long double x, long double y) {
    return _ldpcomp(x, y);
}

// Relies on the numbering of the classes: zero is 0, normal and subnormal are negative, infinity
// is 1 and NaN is 2. An integer argument does not compile, as its conversion to the three
// fpclassify overloads is ambiguous.
template <class T> inline bool isfinite(T x) {
    return fpclassify(x) <= 0;
}
template <class T> inline bool isinf(T x) {
    return fpclassify(x) == FP_INFINITE;
}
template <class T> inline bool isnan(T x) {
    return fpclassify(x) == FP_NAN;
}
// False for zero and subnormals as well as for infinity and NaN.
template <class T> inline bool isnormal(T x) {
    return fpclassify(x) == FP_NORMAL;
}
// Both operands must have one type for T to be deduced; a float with a double does not match. A
// NaN yields mask 0, so the answer is false, without the invalid-operation exception that the >
// operator may raise.
template <class T> inline bool isgreater(T x, T y) {
    return (_fpcomp(x, y) & _FP_GT) != 0;
}
template <class T> inline bool isgreaterequal(T x, T y) {
    return (_fpcomp(x, y) & (_FP_EQ | _FP_GT)) != 0;
}
template <class T> inline bool isless(T x, T y) {
    return (_fpcomp(x, y) & _FP_LT) != 0;
}
// For 2 and 2 the comparison gives _FP_EQ, and 2 & (1 | 2) is nonzero, so the answer is true.
template <class T> inline bool islessequal(T x, T y) {
    return (_fpcomp(x, y) & (_FP_LT | _FP_EQ)) != 0;
}
// Differs from x != y for a NaN: the mask is 0 and this answers false, while != is true.
template <class T> inline bool islessgreater(T x, T y) {
    return (_fpcomp(x, y) & (_FP_LT | _FP_GT)) != 0;
}
// No bit set means that neither less, equal nor greater holds, which happens only when an operand
// is a NaN.
template <class T> inline bool isunordered(T x, T y) {
    return _fpcomp(x, y) == 0;
}
}
#endif
