/*
 * Builds the small pieces of text that the messages of the check are put together from: quoted
 * texts, keys, counts and line lists, and two foldings of letter case. The functions keep no
 * state. Both foldings replace one UTF-16 unit by one unit, so the result is as long as the input
 * and positions in the two correspond.
 */
#include "CheckText.h"

#include "common/StringFunctions.h"
#include "support/ShownText.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace Tshost::Check {

// Making a string_view from a null pointer would read through it, so null is caught first.
std::u16string_view viewOf(const char16_t* text) {
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

// The text as messages show it has one home, shared with the tool's cases files.
std::string inQuotes(std::u16string_view text) {
    return Support::inQuotes(text);
}

std::string shown(std::u16string_view text) {
    return Support::shown(text);
}

// Walks the attributes in table order and leaves out State, which is no part of the key. One
// remaining field stands alone, several are put in parentheses: a text "A" before a number 7 gives
// "(A, 7)".
std::string keyText(const MappingRules& rules, std::u16string_view text, std::int32_t number) {
    std::string fields;
    std::size_t count = 0;
    for (std::size_t i = 0; i < rules.attributeCount; ++i) {
        const AttributeRole role = rules.attributes[i].role;
        if (role == AttributeRole::State)
            continue;
        fields += (count++ == 0 ? "" : ", ") +
                  (role == AttributeRole::NumberKey ? std::to_string(number) : shown(text));
    }
    return count == 1 ? fields : "(" + fields + ")";
}

std::string plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::u16string foldAsciiCase(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return out;
}

namespace {

// Most capitals here lie 0x20 below their small letters. The exceptions cut out of the ranges are
// the multiplication sign U+00D7 and the unassigned U+03A2.
char16_t lowerLetter(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) ||
        (c >= 0x0391 && c <= 0x03AB && c != 0x03A2) || (c >= 0x0410 && c <= 0x042F))
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x0400 && c <= 0x040F)
        return static_cast<char16_t>(c + 0x50);
    // The small form of this letter lies back in Latin-1, outside the pairs below.
    if (c == 0x0178)
        return 0x00FF;
    // Latin Extended-A pairs a capital with the small letter after it: on even code points up to
    // U+0137 and from U+014A, on odd ones between.
    const bool evenPairs =
        (c >= 0x0100 && c <= 0x0137 && c != 0x0130) || (c >= 0x014A && c <= 0x0177);
    const bool oddPairs = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    if ((evenPairs && c % 2 == 0) || (oddPairs && c % 2 == 1))
        return static_cast<char16_t>(c + 1);
    return c;
}

} // namespace

std::u16string foldLetterCase(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        c = lowerLetter(c);
    return out;
}

std::string lineRuns(const std::vector<std::uint64_t>& lines) {
    std::vector<std::string> runs;
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t j = i;
        // Extends the run while the next line follows on directly.
        while (j + 1 < lines.size() && lines[j + 1] <= lines[j] + 1)
            ++j;
        // Three or more lines become a range and two are named singly: 4, 5, 6, 9, 10 gives "4 to
        // 6", "9" and "10".
        if (j > i + 1) {
            runs.push_back(std::to_string(lines[i]) + " to " + std::to_string(lines[j]));
        } else {
            for (std::size_t k = i; k <= j; ++k)
                runs.push_back(std::to_string(lines[k]));
        }
        i = j + 1;
    }
    // A single run can still cover several lines, as "4 to 9" does, and then needs the plural.
    // `front` and `back` need a list that is not empty.
    const bool one = runs.size() == 1 && lines.front() == lines.back();
    std::string text = one ? " (line " : " (lines ";
    // " and " goes before the last run just when nothing is left out; with seven runs, five are
    // joined by commas and " and 2 more" follows.
    const std::size_t shown = std::min<std::size_t>(runs.size(), 5);
    for (std::size_t i = 0; i < shown; ++i)
        text += (i == 0 ? "" : i + 1 == shown && shown == runs.size() ? " and " : ", ") + runs[i];
    if (shown < runs.size())
        text += " and " + std::to_string(runs.size() - shown) + " more";
    return text + ")";
}

} // namespace Tshost::Check
