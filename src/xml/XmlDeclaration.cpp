/*
 * Finds the encoding name in an XML declaration by plain byte search, so UTF-16 input fails the
 * opening test and gives an empty string.
 */
#include "xml/XmlDeclaration.h"

namespace Norvik::Xml {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::string declaredEncoding(std::string_view bytes) {
    constexpr std::string_view kOpening = "<?xml";
    // The space after "<?xml" is required so that "<?xml-stylesheet" is not taken for a
    // declaration; the size test comes first to keep the index in range.
    if (bytes.substr(0, kOpening.size()) != kOpening || bytes.size() == kOpening.size() ||
        !isSpace(bytes[kOpening.size()]))
        return {};
    const std::size_t end = bytes.find("?>");
    if (end == std::string_view::npos)
        return {};
    const std::string_view declaration = bytes.substr(0, end);
    constexpr std::string_view kName = "encoding";
    for (std::size_t at = declaration.find(kName); at != std::string_view::npos;
         at = declaration.find(kName, at + 1)) {
        // The index at - 1 is in range because the declaration starts with "<?xml". A match inside
        // a longer word, such as "xencoding", is passed over.
        if (!isSpace(declaration[at - 1]))
            continue;
        std::size_t i = at + kName.size();
        while (i < declaration.size() && isSpace(declaration[i]))
            ++i;
        if (i == declaration.size() || declaration[i] != '=')
            continue;
        ++i;
        while (i < declaration.size() && isSpace(declaration[i]))
            ++i;
        if (i == declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
            return {};
        const std::size_t close = declaration.find(declaration[i], i + 1);
        if (close == std::string_view::npos)
            return {};
        return std::string(declaration.substr(i + 1, close - i - 1));
    }
    return {};
}

} // namespace Norvik::Xml
