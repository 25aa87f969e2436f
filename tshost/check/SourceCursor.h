#pragma once

#include <cstddef>
#include <cstdint>

namespace Tshost::Check {

/// A place in a document as the parser counts it: 1-based line and column, a column being one
/// UTF-16 code unit of the decoded text.
struct SourcePosition {
    std::uint64_t line = 1;
    std::uint64_t column = 1;
};

inline bool operator<(const SourcePosition& a, const SourcePosition& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
}

/// A byte offset in the document together with its position.
struct SourceMark {
    std::size_t offset = 0;
    SourcePosition position;
};

/// Walks a document's bytes forward in step with the parser, so that the positions the parser
/// reports (the place after what it has just read) can be traced back to bytes: where a start
/// tag began, where an attribute stands in it.
///
/// It understands documents whose characters below 0x80 are single bytes: UTF-8 (with or
/// without a byte-order mark) and the single-byte encodings. For any other encoding it is not
/// `usable()`, and callers fall back to the parser's own positions.
class SourceCursor {
public:
    /// `bytes` holds `size` bytes of the document, as the parser sees them.
    SourceCursor(const char* bytes, std::size_t size);

    /// Whether positions can be traced back to bytes in this document.
    bool usable() const { return usable_; }
    /// Where the cursor stands.
    const SourceMark& mark() const { return here_; }
    /// Moves forward to `target` (never back) and answers whether a '<' was passed on the way;
    /// `lastOpen` is then the last one.
    bool advanceTo(const SourcePosition& target, SourceMark& lastOpen);
    /// The position of `offset`, counted forward from `from` (which must not lie after it).
    SourcePosition positionOf(const SourceMark& from, std::size_t offset) const;
    /// The document's bytes and their number.
    const char* bytes() const { return bytes_; }
    std::size_t size() const { return size_; }

private:
    void step(SourceMark& mark) const;

    const char* bytes_;
    std::size_t size_;
    bool usable_ = false;
    bool utf8_ = false;
    SourceMark here_;
};

} // namespace Tshost::Check
