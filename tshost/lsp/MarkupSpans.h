#pragma once

// Where the pieces of a mapping file's markup stand in its bytes, found from a place inside them:
// the start tag around an offset, the whole element, an attribute and its value. For ranges and
// edits only: what the plug-in reads is the account's business.

#include <cstddef>
#include <optional>
#include <string_view>

namespace Tshost::Lsp {

/// A half-open run of bytes.
struct ByteSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

/// The start tag that holds `offset`, from its '<' to just after its '>' (or the text's end when
/// it is not closed); nothing when `offset` is in no tag.
std::optional<ByteSpan> startTagAround(std::string_view text, std::size_t offset);

/// The element whose start tag begins at `tagBegin`: to the end of "/>" or of its end tag.
ByteSpan elementAt(std::string_view text, std::size_t tagBegin);

/// The attribute whose name starts at `offset`: `name="value"` whole.
ByteSpan attributeAt(std::string_view text, std::size_t offset);

/// The run at `offset` to mark for a finding: a start tag whole when it begins there, an
/// attribute whole when its name does, otherwise the name or word there, at least one byte.
ByteSpan markedAt(std::string_view text, std::size_t offset);

/// Where the attribute `name` of the start tag `tag` stands (its name's first byte); nothing
/// when the tag has none.
std::optional<std::size_t> attributeIn(std::string_view text, ByteSpan tag, std::string_view name);

/// `span` grown to whole lines when only white space stands beside it on its first and last
/// line, its line break included: for deleting an element without leaving an empty line.
ByteSpan wholeLines(std::string_view text, ByteSpan span);

/// The white space that stands before `offset` from the start of its line; empty when something
/// else does.
std::string_view indentBefore(std::string_view text, std::size_t offset);

} // namespace Tshost::Lsp
