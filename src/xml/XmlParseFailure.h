#pragma once

#include <cstddef>
#include <exception>
#include <string>

namespace Norvik::Xml {

/// Thrown when a file that opened gives no document for a reason the error handler is not told:
/// the parser gives up on it (a declaration the document tree refuses, a parse beyond its memory
/// budget) or it cannot be read. The reason is for the leaf to log.
class XmlParseFailure : public std::exception {
public:
    explicit XmlParseFailure(std::u16string reason);

    /// The parse's memory budget of `limit` bytes was not enough.
    static XmlParseFailure memoryLimit(std::size_t limit);
    /// Reading the open file failed with `error` (an errno value).
    static XmlParseFailure readFailure(int error);

    /// The parser's message, or what stopped the parse, as the host log gets it.
    const std::u16string& reason() const noexcept { return reason_; }
    const char* what() const noexcept override;

private:
    std::u16string reason_;
};

} // namespace Norvik::Xml
