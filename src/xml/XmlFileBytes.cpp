#include "xml/XmlFileBytes.h"

#include "xml/ReadOnlyFile.h"

#include <new>
#include <utility>

#if defined(_WIN32)
#include "common/WindowsApi.h"
#else
#include <sys/mman.h>
#endif

namespace Norvik::Xml {
namespace {

// Pages of their own for a large buffer, committed at once; freed with unmapPages.
void* mapPages(std::size_t size) {
#if defined(_WIN32)
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
    void* const mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return mapped == MAP_FAILED ? nullptr : mapped;
#endif
}

void unmapPages(void* pages, std::size_t size) noexcept {
#if defined(_WIN32)
    static_cast<void>(size);
    VirtualFree(pages, 0, MEM_RELEASE);
#else
    ::munmap(pages, size);
#endif
}

} // namespace

XmlFileBytes::XmlFileBytes(std::size_t capacity) : capacity_(capacity) {
    if (capacity_ < kXmlFileMappedFrom) {
        bytes_ = new char[capacity_];
        return;
    }
    void* const mapped = mapPages(capacity_);
    if (mapped == nullptr)
        throw std::bad_alloc();
    bytes_ = static_cast<char*>(mapped);
}

XmlFileBytes::~XmlFileBytes() {
    release();
}

XmlFileBytes::XmlFileBytes(XmlFileBytes&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), capacity_(std::exchange(other.capacity_, 0)),
      length_(std::exchange(other.length_, 0)) {}

XmlFileBytes& XmlFileBytes::operator=(XmlFileBytes&& other) noexcept {
    if (this != &other) {
        release();
        bytes_ = std::exchange(other.bytes_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
        length_ = std::exchange(other.length_, 0);
    }
    return *this;
}

void XmlFileBytes::release() noexcept {
    if (bytes_ == nullptr)
        return;
    if (capacity_ < kXmlFileMappedFrom)
        delete[] bytes_;
    else
        unmapPages(bytes_, capacity_);
    bytes_ = nullptr;
}

XmlFileBytes XmlFileBytes::read(ReadOnlyFile& file) {
    const std::uint64_t length = file.length();
    if (length >= kXmlFileSizeLimit)
        return {};
    const auto size = static_cast<std::size_t>(length);
    XmlFileBytes bytes(size + 1);
    const std::size_t got = file.read(bytes.bytes_, size);
    bytes.bytes_[got] = '\0';
    bytes.length_ = got + 1;
    return bytes;
}

} // namespace Norvik::Xml
