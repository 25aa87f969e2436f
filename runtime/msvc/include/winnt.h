// Wine's <winnt.h>, whose own definition of the 128-bit compare-exchange would redefine the
// compiler's intrinsic of that name: it is given another name while the header is read, and
// afterwards the name means the intrinsic again, as with Microsoft's headers.
#pragma once

#define _InterlockedCompareExchange128 __wine_InterlockedCompareExchange128
#include_next <winnt.h>
#undef _InterlockedCompareExchange128
