#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Norvik::Xml {

class ReadOnlyFile;

/// Files this long or longer are not read: the parser takes a 32-bit length, and the content is
/// followed by one zero byte.
constexpr std::uint64_t kXmlFileSizeLimit = 0x7FFFFFFF;

/// Buffers of this many bytes or more (the zero byte included) are mapped pages; smaller ones
/// come from the heap.
constexpr std::size_t kXmlFileMappedFrom = std::size_t{1} << 20;

/// A file's content as the parser takes it: the bytes read, then one zero byte. A large buffer is
/// mapped with its pages in place: read() would otherwise take a page fault for every 4 KiB it
/// fills, which costs about as much as the copy itself.
class XmlFileBytes {
public:
    XmlFileBytes() = default;
    ~XmlFileBytes();
    XmlFileBytes(XmlFileBytes&& other) noexcept;
    XmlFileBytes& operator=(XmlFileBytes&& other) noexcept;
    XmlFileBytes(const XmlFileBytes&) = delete;
    XmlFileBytes& operator=(const XmlFileBytes&) = delete;

    /// Reads the whole of `file`, to its end as it stands then (a file that shrinks while it is
    /// read gives what was read). Answers no bytes at all when the file is `kXmlFileSizeLimit`
    /// bytes or longer, before anything is allocated. Read and allocation failures throw.
    static XmlFileBytes read(ReadOnlyFile& file);
    /// `content` as `read` would give it from a file that holds it: for text that is not (yet)
    /// a file, such as an editor's. No bytes when it is `kXmlFileSizeLimit` bytes or longer.
    static XmlFileBytes copyOf(std::string_view content);

    /// The content and its zero byte; null when nothing was read.
    char* data() const { return bytes_; }
    /// The number of bytes, the zero byte included; 0 when nothing was read.
    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }

private:
    explicit XmlFileBytes(std::size_t capacity);
    void release() noexcept;

    char* bytes_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t length_ = 0;
};

} // namespace Norvik::Xml
