#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class MemBufInputSource;
class MemoryManager;
XERCES_CPP_NAMESPACE_END

namespace Norvik::Xml {

/// What the parser reads of a prepared buffer, by the plug-in's parser and the checker's pass
/// alike: the file's own bytes (a last zero byte left out, see `parsedLength`), or, on Windows,
/// a document in EUC-JP or ISO-2022-JP decoded here to UTF-16 (see JapaneseDecoding.h), so that
/// both builds read the same documents alike.
class XmlParserInput {
public:
    /// The input for the `length` bytes at `bytes`, which must outlive it.
    XmlParserInput(const char* bytes, std::int32_t length);
    ~XmlParserInput();
    XmlParserInput(const XmlParserInput&) = delete;
    XmlParserInput& operator=(const XmlParserInput&) = delete;

    /// The file's bytes the parse reads, the zero byte after them not counted.
    std::size_t contentLength() const { return contentLength_; }
    /// An input source over what the parser reads, not adopting it, made with `memory`.
    std::unique_ptr<XERCES_CPP_NAMESPACE::MemBufInputSource>
    makeSource(XERCES_CPP_NAMESPACE::MemoryManager* memory) const;

private:
    const char* bytes_;
    std::size_t contentLength_;
    bool decoded_ = false;
    std::u16string text_; ///< the document decoded here, when `decoded_`
};

/// Whether a document that declares the encoding `name` can be read on this platform: by this
/// layer's own decoding, or by the parser library's converter for it, which must exist and take
/// a line end.
bool encodingReadable(std::string_view name);

} // namespace Norvik::Xml
