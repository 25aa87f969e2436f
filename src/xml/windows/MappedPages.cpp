#include "xml/MappedPages.h"

#include "common/WindowsApi.h"

namespace Norvik::Xml {

void* mapPages(std::size_t size) {
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void unmapPages(void* pages, std::size_t size) noexcept {
    // A release frees the whole reservation; its size is not given again.
    static_cast<void>(size);
    VirtualFree(pages, 0, MEM_RELEASE);
}

} // namespace Norvik::Xml
