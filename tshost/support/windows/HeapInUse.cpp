#include "support/HeapInUse.h"

#include <malloc.h>

namespace Tshost::Support {

std::optional<std::size_t> heapBytesInUse() {
    // The C runtime's heap, block by block: slow, but asked only twice per check.
    std::size_t used = 0;
    _HEAPINFO entry{};
    int status = _HEAPOK;
    while ((status = _heapwalk(&entry)) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY)
            used += entry._size;
    }
    if (status != _HEAPEND && status != _HEAPEMPTY)
        return std::nullopt;
    return used;
}

} // namespace Tshost::Support
