#pragma once

// The parser decodes a UTF-8 document in blocks and reports a bad byte where the block it was
// decoding begins, which can be lines before the byte. These find the byte itself.

#include "SourceCursor.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace Tshost::Check {

/// Where the first invalid UTF-8 sequence of `document` stands, and its first byte.
struct InvalidUtf8 {
    std::size_t offset = 0;
    SourcePosition position; ///< line and column (UTF-16 code units), as the parser counts
    unsigned char byte = 0;
};

/// The first invalid UTF-8 sequence of `document` when the document is UTF-8 (no UTF-16 or
/// UTF-32 byte-order mark, no XML declaration naming another encoding); nothing otherwise.
std::optional<InvalidUtf8> findInvalidUtf8(std::string_view document);

} // namespace Tshost::Check
