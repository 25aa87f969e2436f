#include "xml/MappedPages.h"

#include <cstdint>
#include <unistd.h>

#include <sys/mman.h>

namespace Norvik::Xml {

void* mapPages(std::size_t size) {
    void* const mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return mapped == MAP_FAILED ? nullptr : mapped;
}

void prefaultPages(void* memory, std::size_t size) noexcept {
#ifdef MADV_POPULATE_WRITE
    static const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = (begin + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (begin + size) & ~(pageSize - 1);
    // Older kernels refuse the advice; the pages then come in by faults as before.
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    static_cast<void>(memory);
    static_cast<void>(size);
#endif
}

void unmapPages(void* pages, std::size_t size) noexcept {
    ::munmap(pages, size);
}

} // namespace Norvik::Xml
