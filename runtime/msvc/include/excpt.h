// Wine's <excpt.h> with the compiler's structured exception handling, as MSVC has it: the
// filters' GetExceptionCode and GetExceptionInformation are the compiler's intrinsics.
#pragma once

#ifndef USE_COMPILER_EXCEPTIONS
#define USE_COMPILER_EXCEPTIONS
#endif
#include_next <excpt.h>
