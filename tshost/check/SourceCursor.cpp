#include "SourceCursor.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace Tshost::Check {

namespace {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The value of `name` in the XML declaration, lower-cased; empty when there is none.
std::string declared(std::string_view text, std::string_view name) {
    if (text.substr(0, 5) != "<?xml")
        return {};
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const std::size_t at = declaration.find(name);
    if (at == std::string_view::npos)
        return {};
    std::size_t i = at + name.size();
    while (i < declaration.size() &&
           (declaration[i] == ' ' || declaration[i] == '=' || declaration[i] == '\t' ||
            declaration[i] == '\r' || declaration[i] == '\n'))
        ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return {};
    const char quote = declaration[i++];
    const std::size_t end = declaration.find(quote, i);
    if (end == std::string_view::npos)
        return {};
    return lowerAscii(declaration.substr(i, end - i));
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool isSingleByteEncoding(const std::string& name) {
    return name == "us-ascii" || name == "ascii" || name == "latin1" ||
           startsWith(name, "iso-8859-") || startsWith(name, "iso8859-") ||
           startsWith(name, "windows-125") || startsWith(name, "cp125");
}

} // namespace

SourceCursor::SourceCursor(const char* bytes, std::size_t size) : bytes_(bytes), size_(size) {
    // A zero byte inside the document means UTF-16 or UTF-32, where bytes are not characters.
    if (bytes == nullptr || std::memchr(bytes, 0, size) != nullptr)
        return;
    std::string_view text(bytes, size);
    if (startsWith(text, "\xEF\xBB\xBF")) {
        here_.offset = 3; // the parser does not count the byte-order mark
        text.remove_prefix(3);
    }
    // XML 1.1 ends lines at more characters than this cursor counts.
    if (declared(text, "version") == "1.1")
        return;
    const std::string encoding = declared(text, "encoding");
    if (encoding.empty() || encoding == "utf-8" || encoding == "utf8") {
        usable_ = true;
        utf8_ = true;
    } else if (isSingleByteEncoding(encoding)) {
        usable_ = true;
    }
}

inline void SourceCursor::step(SourceMark& mark) const {
    const auto c = static_cast<unsigned char>(bytes_[mark.offset++]);
    if (c == '\n' || c == '\r') {
        // CR LF is one line end, as XML reads it.
        if (c == '\r' && mark.offset < size_ && bytes_[mark.offset] == '\n')
            ++mark.offset;
        ++mark.position.line;
        mark.position.column = 1;
        return;
    }
    if (!utf8_ || c < 0x80) {
        ++mark.position.column;
        return;
    }
    if ((c & 0xC0) == 0x80)
        return; // continuation byte
    // A four-byte sequence is a surrogate pair, two code units.
    mark.position.column += c >= 0xF0 ? 2 : 1;
}

bool SourceCursor::advanceTo(const SourcePosition& target, SourceMark& lastOpen) {
    if (!usable_)
        return false;
    // A copy of its own: a write to `lastOpen` then does not make each step read the mark again.
    SourceMark here = here_;
    SourceMark lastSeen;
    bool passed = false;
    while (here.offset < size_ && here.position < target) {
        if (bytes_[here.offset] == '<') {
            lastSeen = here;
            passed = true;
        }
        step(here);
    }
    here_ = here;
    if (passed)
        lastOpen = lastSeen;
    return passed;
}

SourcePosition SourceCursor::positionOf(const SourceMark& from, std::size_t offset) const {
    SourceMark mark = from;
    const std::size_t end = std::min(offset, size_);
    while (mark.offset < end)
        step(mark);
    return mark.position;
}

} // namespace Tshost::Check
