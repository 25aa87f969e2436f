/*
 * Finds tags, elements and attributes by scanning the raw bytes, without a parser, so that text
 * still being typed gets an answer too. The searches rest on two helpers: one steps over a value,
 * quoted or not, the other uses it to find a start tag's end. What is never closed runs to the
 * text's end or, for a tag, to the next '<'. Offsets count bytes of the text passed in, so a span
 * fits only the text it was made from.
 */
#include "MarkupSpans.h"

#include <string>

namespace Tshost::Lsp {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Only the listed delimiters end a name, so prefixes with a colon and the bytes of non-ASCII
// letters stay inside it.
bool isNameByte(char c) {
    return !isSpace(c) && c != '=' && c != '<' && c != '>' && c != '/' && c != '"' && c != '\'' &&
           c != '&' && c != ';';
}

// Past the quoted value (or the unquoted word) that starts at `at`.
std::size_t pastValue(std::string_view text, std::size_t at) {
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
        // Only the same kind of quote closes a value, so an apostrophe may stand between double
        // quotes.
        const std::size_t close = text.find(text[at], at + 1);
        return close == std::string_view::npos ? text.size() : close + 1;
    }
    while (at < text.size() && !isSpace(text[at]) && text[at] != '>' && text[at] != '/')
        ++at;
    return at;
}

// Past the start tag whose '<' is at `begin`: quoted values may hold '>'.
std::size_t pastTag(std::string_view text, std::size_t begin) {
    for (std::size_t at = begin + 1; at < text.size(); ++at) {
        if (text[at] == '"' || text[at] == '\'') {
            // The loop adds one again, so this lands on the byte just after the value. A value
            // that is not closed ends the loop and the tag takes the rest of the text.
            at = pastValue(text, at) - 1;
        } else if (text[at] == '>') {
            return at + 1;
        } else if (text[at] == '<') {
            return at; // a tag that was never closed
        }
    }
    return text.size();
}

} // namespace

std::optional<ByteSpan> startTagAround(std::string_view text, std::size_t offset) {
    if (text.empty())
        return std::nullopt;
    // An offset at or past the end stands for the last byte, so a cursor behind the text still
    // finds the tag it follows.
    if (offset >= text.size())
        offset = text.size() - 1;
    // The search includes `offset` itself, so an offset on a '<' finds the tag that begins there.
    const std::size_t open = text.rfind('<', offset);
    if (open == std::string_view::npos || open + 1 >= text.size() || text[open + 1] == '/' ||
        text[open + 1] == '!' || text[open + 1] == '?')
        return std::nullopt;
    // The '<' before the offset may belong to a tag that has already ended: in "<a>x" the tag is 0
    // to 3, so offset 3 is content and gets nothing.
    const std::size_t end = pastTag(text, open);
    if (offset >= end && !(offset == end && end == text.size()))
        return std::nullopt;
    return ByteSpan{open, end};
}

ByteSpan elementAt(std::string_view text, std::size_t tagBegin) {
    const std::size_t tagEnd = pastTag(text, tagBegin);
    if (tagEnd >= 2 && text[tagEnd - 1] == '>' && text[tagEnd - 2] == '/')
        return {tagBegin, tagEnd};
    std::size_t nameEnd = tagBegin + 1;
    while (nameEnd < text.size() && isNameByte(text[nameEnd]))
        ++nameEnd;
    const std::string closing =
        "</" + std::string(text.substr(tagBegin + 1, nameEnd - tagBegin - 1));
    const std::size_t close = text.find(closing, tagEnd);
    // With no end tag to be found, the start tag alone stands for the element.
    if (close == std::string_view::npos)
        return {tagBegin, tagEnd};
    const std::size_t closeEnd = text.find('>', close);
    return {tagBegin, closeEnd == std::string_view::npos ? text.size() : closeEnd + 1};
}

// In `id = "x"` from offset 0 the name ends at 2, the '=' is at 3, the value starts at 5 and the
// span is 0 to 8. `at` moves past the name only once an '=' is found, so a bare name does not take
// the white space after it.
ByteSpan attributeAt(std::string_view text, std::size_t offset) {
    std::size_t at = offset;
    while (at < text.size() && isNameByte(text[at]))
        ++at;
    std::size_t value = at;
    while (value < text.size() && isSpace(text[value]))
        ++value;
    if (value < text.size() && text[value] == '=') {
        ++value;
        while (value < text.size() && isSpace(text[value]))
            ++value;
        at = pastValue(text, value);
    }
    return {offset, at};
}

ByteSpan markedAt(std::string_view text, std::size_t offset) {
    if (offset >= text.size())
        return {text.size(), text.size()};
    if (text[offset] == '<')
        return {offset, pastTag(text, offset)};
    if (isNameByte(text[offset])) {
        const ByteSpan attribute = attributeAt(text, offset);
        // Outside a start tag a word followed by '=' is plain content, so only the word is marked.
        if (startTagAround(text, offset))
            return attribute;
        std::size_t end = offset;
        while (end < text.size() && isNameByte(text[end]))
            ++end;
        return {offset, end};
    }
    // Continuation bytes are taken along, so the mark does not end in the middle of a UTF-8
    // character.
    std::size_t end = offset + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return {offset, end};
}

std::optional<std::size_t> attributeIn(std::string_view text, ByteSpan tag, std::string_view name) {
    for (std::size_t at = tag.begin + 1; at < tag.end;) {
        // Values are stepped over whole, so a word inside one is not taken for an attribute's
        // name.
        if (text[at] == '"' || text[at] == '\'') {
            at = pastValue(text, at);
            continue;
        }
        // A name counts only after white space, which rules out the tag's own name, as that
        // follows the '<'. Starting one past `tag.begin` keeps `at - 1` inside the tag.
        if (!isSpace(text[at - 1]) || !isNameByte(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < tag.end && isNameByte(text[end]))
            ++end;
        if (text.substr(at, end - at) == name)
            return at;
        at = end;
    }
    return std::nullopt;
}

// For "  <a/>" and a line feed, the span 2 to 6 grows to 0 to 7. When anything else shares the
// line, the span comes back unchanged, without the blanks looked at.
ByteSpan wholeLines(std::string_view text, ByteSpan span) {
    std::size_t begin = span.begin;
    while (begin > 0 && (text[begin - 1] == ' ' || text[begin - 1] == '\t'))
        --begin;
    std::size_t end = span.end;
    while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
        ++end;
    const bool lineStart = begin == 0 || text[begin - 1] == '\n' || text[begin - 1] == '\r';
    const bool lineEnd = end == text.size() || text[end] == '\n' || text[end] == '\r';
    if (!lineStart || !lineEnd)
        return span;
    // A carriage return and line feed pair is one break, so both go.
    if (end < text.size() && text[end] == '\r')
        ++end;
    if (end < text.size() && text[end] == '\n')
        ++end;
    return {begin, end};
}

std::string_view indentBefore(std::string_view text, std::size_t offset) {
    std::size_t begin = offset;
    while (begin > 0 && (text[begin - 1] == ' ' || text[begin - 1] == '\t'))
        --begin;
    if (begin > 0 && text[begin - 1] != '\n' && text[begin - 1] != '\r')
        return {};
    return text.substr(begin, offset - begin);
}

} // namespace Tshost::Lsp
