/*
 * Converts between byte offsets and the protocol's positions, a line from zero and a count of
 * UTF-16 units in it. The constructor records where each line starts; one direction then searches
 * that table, the other indexes it, and both walk a single line sequence by sequence. Offsets and
 * positions out of range are brought back to the nearest end, not refused.
 */
#include "TextLines.h"

#include <algorithm>

namespace Tshost::Lsp {
namespace {

// The length of the UTF-8 sequence that starts with `lead` and the UTF-16 units it stands for;
// a byte that starts no valid sequence is a sequence of one byte.
struct Sequence {
    std::size_t bytes = 1;
    std::uint32_t units = 1;
};

Sequence sequenceAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    // A sequence cut short or broken counts as one byte and one unit, so a walk always moves on.
    if (length == 1 || at + length > text.size())
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return {};
    }
    // Four bytes stand for a character beyond U+FFFF, which UTF-16 writes as a surrogate pair.
    return {length, length == 4 ? 2u : 1u};
}

} // namespace

TextLines::TextLines(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            starts_.push_back(i + 1);
        } else if (text[i] == '\r') {
            // The pair is one break: "a\r\nb" has starts 0 and 3.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            starts_.push_back(i + 1);
        }
    }
}

std::string_view TextLines::line(std::size_t line) const {
    if (line >= starts_.size())
        return {};
    const std::size_t start = starts_[line];
    std::size_t end = line + 1 < starts_.size() ? starts_[line + 1] : text_.size();
    while (end > start && (text_[end - 1] == '\n' || text_[end - 1] == '\r'))
        --end;
    return text_.substr(start, end - start);
}

TextPosition TextLines::positionOf(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const auto line = static_cast<std::size_t>(after - starts_.begin()) - 1;
    const std::string_view bytes = this->line(line);
    const std::size_t within = std::min(offset - starts_[line], bytes.size());
    std::uint32_t character = 0;
    for (std::size_t at = 0; at < within;) {
        const Sequence sequence = sequenceAt(bytes, at);
        at += sequence.bytes;
        character += sequence.units;
    }
    return {static_cast<std::uint32_t>(line), character};
}

std::size_t TextLines::offsetOf(TextPosition position) const {
    if (position.line >= starts_.size())
        return text_.size();
    const std::string_view bytes = line(position.line);
    std::size_t at = 0;
    // A character past the line's end stops at that end, before the break. One that falls between
    // the halves of a surrogate pair lands after the whole character, so an edit cannot split it.
    for (std::uint32_t character = 0; at < bytes.size() && character < position.character;) {
        const Sequence sequence = sequenceAt(bytes, at);
        at += sequence.bytes;
        character += sequence.units;
    }
    return starts_[position.line] + at;
}

} // namespace Tshost::Lsp
