/*
 * Owns one buffer of parser input, filled from a file or from text and ended by a zero byte. Both
 * factories check the size limit, allocate one byte beyond the content, fill, terminate and set
 * the length. Capacity alone tells heap from mapped pages at release.
 */
#include "xml/XmlFileBytes.h"

#include "xml/MappedPages.h"
#include "xml/ReadOnlyFile.h"

#include <cstring>
#include <new>
#include <utility>

namespace Norvik::Xml {

XmlFileBytes::XmlFileBytes(std::size_t capacity) : capacity_(capacity) {
    // Content of 1,048,575 bytes plus its zero byte is the first to be mapped.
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
    // A self-move would otherwise free the buffer it is meant to keep.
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
    // A short read lowers only the length: 7 of 10 bytes give length 8, while capacity stays 11
    // for `release`.
    bytes.length_ = got + 1;
    return bytes;
}

XmlFileBytes XmlFileBytes::copyOf(std::string_view content) {
    if (content.size() >= kXmlFileSizeLimit)
        return {};
    XmlFileBytes bytes(content.size() + 1);
    // An empty view may hold a null pointer, which memcpy must not be given.
    if (!content.empty())
        std::memcpy(bytes.bytes_, content.data(), content.size());
    bytes.bytes_[content.size()] = '\0';
    bytes.length_ = content.size() + 1;
    return bytes;
}

} // namespace Norvik::Xml
