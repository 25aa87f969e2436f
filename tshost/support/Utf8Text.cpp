/*
 * Repairs and measures UTF-8 text bytewise.
 */
#include "Utf8Text.h"

#include "common/StringFunctions.h"

std::string Tshost::Support::repairUtf8(std::string_view text) {
    std::string out;
    std::u16string ignored;
    while (!text.empty()) {
        std::size_t bad = 0;
        if (Norvik::Text::fromUtf8(text, ignored, bad)) {
            out.append(text);
            break;
        }
        out.append(text.substr(0, bad));
        out.append("\xEF\xBF\xBD");
        // Drops just the offending byte and decodes again after it, so each pass makes progress.
        text.remove_prefix(bad + 1);
    }
    return out;
}

std::size_t Tshost::Support::codePointCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        // Continuation bytes look like 10xxxxxx: of C3 A9, only C3 is counted.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    }
    return count;
}
