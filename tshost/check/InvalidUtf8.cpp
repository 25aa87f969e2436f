/*
 * Finds the byte at which UTF-8 decoding fails and turns its offset into a line and column.
 * Documents that look like UTF-16 or UTF-32, or that declare another encoding, are passed over
 * first; the rest is decoded whole, and lines are counted only after a failure.
 */
#include "InvalidUtf8.h"

#include "common/StringFunctions.h"

#include <cctype>
#include <string>

namespace Tshost::Check {
namespace {

// The encoding an XML declaration at the start names, lower-cased; empty when there is none.
std::string declaredEncoding(std::string_view document) {
    if (document.compare(0, 5, "<?xml") != 0)
        return {};
    const std::size_t end = document.find("?>");
    const std::string_view declaration = document.substr(0, end);
    const std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    const std::size_t quote = declaration.find_first_of("\"'", at);
    if (quote == std::string_view::npos)
        return {};
    const std::size_t close = declaration.find(declaration[quote], quote + 1);
    std::string name(declaration.substr(quote + 1, close - quote - 1));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

} // namespace

std::optional<InvalidUtf8> findInvalidUtf8(std::string_view document) {
    // Bytes FE and FF never occur in UTF-8, and a zero among the first two bytes points to wider
    // code units without a byte-order mark.
    if (document.size() >= 2 && (static_cast<unsigned char>(document[0]) >= 0xFE ||
                                 document[0] == '\0' || document[1] == '\0'))
        return std::nullopt; // UTF-16 or UTF-32
    std::string_view text = document;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.remove_prefix(3);
    const std::string encoding = declaredEncoding(text);
    if (!encoding.empty() && encoding != "utf-8" && encoding != "utf8")
        return std::nullopt;
    std::u16string decoded;
    std::size_t bad = 0;
    if (Norvik::Text::fromUtf8(text, decoded, bad))
        return std::nullopt;
    InvalidUtf8 found;
    // Adds back the three bytes of a skipped byte-order mark, which line and column leave out.
    found.offset = bad + static_cast<std::size_t>(text.data() - document.data());
    found.byte = static_cast<unsigned char>(text[bad]);
    const std::size_t lineStart = text.rfind('\n', bad == 0 ? 0 : bad - 1);
    const std::size_t from =
        lineStart == std::string_view::npos || text[lineStart] != '\n' ? 0 : lineStart + 1;
    std::uint64_t line = 1;
    for (std::size_t i = 0; i < from; ++i)
        line += text[i] == '\n' ? 1 : 0;
    Norvik::Text::fromUtf8(text.substr(from, bad - from), decoded, bad); // valid up to the byte
    found.position = {line, decoded.size() + 1};
    return found;
}

} // namespace Tshost::Check
