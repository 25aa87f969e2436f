/*
 * Writes counts with their digits grouped, alone or followed by a word.
 */
#include "support/CountText.h"

std::string Tshost::Support::groupedCount(std::size_t count) {
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma precedes each remaining multiple of three digits: 1234567 gets them at i = 1 and
        // 4.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

std::string Tshost::Support::countOf(std::size_t count, const char* one, const char* many) {
    return groupedCount(count) + " " + (count == 1 ? one : many);
}
