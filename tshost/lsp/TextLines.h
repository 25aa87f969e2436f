#pragma once

// A document's lines, for turning byte offsets into the protocol's positions and back: lines
// end at LF, CR LF or CR, and a character is counted in UTF-16 code units. A byte that is not
// UTF-8 counts as one unit, as the U+FFFD that stands for it would.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Tshost::Lsp {

/// A position as the protocol counts it: 0-based line and UTF-16 code unit.
struct TextPosition {
    std::uint32_t line = 0;
    std::uint32_t character = 0;
};

class TextLines {
public:
    /// `text` must outlive this object.
    explicit TextLines(std::string_view text);

    std::size_t lineCount() const { return starts_.size(); }
    /// The position of byte `offset` (clamped to the text's end).
    TextPosition positionOf(std::size_t offset) const;
    /// The byte offset of `position`; a character beyond its line's end gives the line's end, a
    /// line beyond the last gives the text's end.
    std::size_t offsetOf(TextPosition position) const;
    /// The bytes of line `line` (0-based) without its line break.
    std::string_view line(std::size_t line) const;
    std::string_view text() const { return text_; }

private:
    std::string_view text_;
    std::vector<std::size_t> starts_; ///< the offset each line starts at
};

} // namespace Tshost::Lsp
