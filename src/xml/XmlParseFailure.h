#pragma once

#include <cstddef>
#include <exception>
#include <string>

namespace Norvik::Xml {

/// Thrown when the parser gives up on a file without telling the error handler why (a
/// declaration the document tree refuses, a parse beyond its memory budget): no document
/// results, and the reason is for the leaf to log.
class XmlParseFailure : public std::exception {
public:
    explicit XmlParseFailure(std::u16string reason);

    /// The parse's memory budget of `limit` bytes was not enough.
    static XmlParseFailure memoryLimit(std::size_t limit);

    /// The parser's message, or what stopped the parse, as the host log gets it.
    const std::u16string& reason() const noexcept { return reason_; }
    const char* what() const noexcept override;

private:
    std::u16string reason_;
};

} // namespace Norvik::Xml
