#include "xml/MappedPages.h"

#include "common/WindowsApi.h"

namespace Norvik::Xml {

void* mapPages(std::size_t size) {
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void prefaultPages(void* memory, std::size_t size) noexcept {
    // Committed pages come in by faults; the system has no call to back fresh ones at once.
    static_cast<void>(memory);
    static_cast<void>(size);
}

void unmapPages(void* pages, std::size_t size) noexcept {
    // A release frees the whole reservation; its size is not given again.
    static_cast<void>(size);
    VirtualFree(pages, 0, MEM_RELEASE);
}

} // namespace Norvik::Xml
