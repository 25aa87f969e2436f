#include "support/ShownText.h"

#include "common/StringFunctions.h"

#include <algorithm>
#include <cstdio>

std::string Tshost::Support::inQuotes(std::u16string_view text) {
    std::u16string escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'"';
    for (const char16_t c : text) {
        if (c == u'"' || c == u'\\') {
            escaped += u'\\';
            escaped += c;
        } else if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(c));
            for (const char* p = buffer; *p != '\0'; ++p)
                escaped += static_cast<char16_t>(*p);
        } else {
            escaped += c;
        }
    }
    escaped += u'"';
    return Norvik::Text::toUtf8(escaped);
}

std::string Tshost::Support::shown(std::u16string_view text) {
    const bool plain = !text.empty() && Norvik::Text::trimWhiteSpace(text).size() == text.size() &&
                       std::none_of(text.begin(), text.end(), [](char16_t c) {
                           return c < 0x20 || c == 0x7F || c == u'"' || c == u',' || c == u'(' ||
                                  c == u')' || c == u' ';
                       });
    return plain ? Norvik::Text::toUtf8(text) : inQuotes(text);
}
