/*
 * Takes zero-filled, private memory straight from the kernel and gives it back by address and
 * size.
 */
#include "xml/MappedPages.h"

#include <sys/mman.h>

namespace Norvik::Xml {

void* mapPages(std::size_t size) {
    void* const mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null, so it is translated for the caller.
    return mapped == MAP_FAILED ? nullptr : mapped;
}

void unmapPages(void* pages, std::size_t size) noexcept {
    ::munmap(pages, size);
}

} // namespace Norvik::Xml
