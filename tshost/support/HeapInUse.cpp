#include "HeapInUse.h"

#include <malloc.h>

namespace Tshost::Support {

std::optional<std::size_t> heapBytesInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    // Blocks from the arenas and blocks mapped on their own.
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return std::nullopt;
#endif
}

} // namespace Tshost::Support
