/*
 * Carries text between the host's `StringRef`, wide strings, UTF-16 and UTF-8, and parses,
 * compares and trims it. Reads of a `StringRef` start at `viewOf`, which settles null and negative
 * lengths once for `toText` and `assignText`. Both UTF-8 directions work a code point at a time:
 * `toUtf8` replaces unpaired surrogates, whereas `fromUtf8` stops at the first bad sequence and
 * `toUtf16` turns that stop into an exception.
 */
#include "common/StringFunctions.h"

#include <algorithm>
#include <climits>
#include <cwctype>
#include <stdexcept>

namespace Norvik::Text {

WideStringView viewOf(const StringRef& ref) {
    // Tested before the cast below: a length of -1 turned into `size_t` would become a huge count.
    if (ref.chars == nullptr || ref.length <= 0)
        return {};
    return WideStringView(ref.chars, static_cast<std::size_t>(ref.length));
}

std::u16string toText(const StringRef& ref) {
    return fromWide(viewOf(ref));
}

void assignText(std::u16string& text, const StringRef& ref) {
    const WideStringView view = viewOf(ref);
    text.assign(view.begin(), view.end());
}

StringRef toStringRef(const WideString& text) {
    return {text.c_str(), static_cast<std::int32_t>(text.size())};
}

// Both types hold UTF-16 code units of 16 bits, so each unit is copied as it is.
WideString toWide(std::u16string_view text) {
    return WideString(text.begin(), text.end());
}

std::u16string fromWide(WideStringView text) {
    return std::u16string(text.begin(), text.end());
}

bool sameUnits(WideStringView wide, std::u16string_view text) {
    return std::equal(wide.begin(), wide.end(), text.begin(), text.end(),
                      [](WideChar a, char16_t b) { return static_cast<char16_t>(a) == b; });
}

namespace {

bool isAsciiSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool isAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

// Converting to UTF-8 first would keep every ASCII code unit and turn every other one into bytes
// of 0x80 and above, which stop `atoi` just as the code unit itself stops this loop; reading the
// UTF-16 directly gives the same number without building the UTF-8 text.
std::int32_t toInteger(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isAsciiSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulate towards the sign so INT32_MIN needs no special case.
    std::int64_t value = 0;
    // One above INT32_MAX, so that "-2147483648" comes out exactly; without a minus the same
    // magnitude is brought down to 2147483647 at the end.
    constexpr std::int64_t kLimit = std::int64_t{INT32_MAX} + 1;
    for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
        // With `value` at most 2147483648, this step reaches at most 21474836489, which fits 64
        // bits; capping after each digit keeps that true however many digits follow.
        value = value * 10 + (text[i] - u'0');
        if (value > kLimit)
            value = kLimit; // keep saturating while the remaining digits are skipped
    }
    if (negative)
        return static_cast<std::int32_t>(-value);
    return value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}

// `at` must be below `text.size()` on entry. An unpaired surrogate uses up one unit only, so the
// unit after it is decoded on its own.
char32_t nextCodePoint(std::u16string_view text, std::size_t& at, char32_t unpaired) {
    const char32_t c = text[at++];
    if (c < 0xD800 || c > 0xDFFF)
        return c;
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c <= 0xDBFF && at < text.size() && text[at] >= 0xDC00 && text[at] <= 0xDFFF)
        return 0x10000 + ((c - 0xD800) << 10) + (text[at++] - 0xDC00);
    return unpaired;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, i, 0xFFFD);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// On failure `out` keeps the text decoded before `errorOffset`; on success `errorOffset` is left
// untouched.
bool fromUtf8(std::string_view text, std::u16string& out, std::size_t& errorOffset) {
    out.clear();
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        std::size_t extra = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        // C0 and C1 could only start overlong forms, and F5 upwards only values above U+10FFFF, so
        // they fall to the error branch together with stray continuation bytes.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, c = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, c = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, c = lead & 0x07, minimum = 0x10000;
        } else {
            errorOffset = i;
            return false;
        }
        // Checked before the continuation bytes are read: a sequence cut off by the end of the
        // text, such as E2 82, is reported at its lead byte.
        if (i + extra >= text.size()) {
            errorOffset = i;
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                errorOffset = i;
                return false;
            }
            c = (c << 6) | (next & 0x3F);
        }
        // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, below its minimum of
        // 0x800, ED A0 80 to the surrogate D800, and F4 90 80 80 to 0x110000.
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            errorOffset = i;
            return false;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += extra + 1;
    }
    return true;
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    std::size_t errorOffset = 0;
    if (!fromUtf8(text, out, errorOffset))
        throw std::invalid_argument("invalid UTF-8 at byte " + std::to_string(errorOffset));
    return out;
}

bool equalsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

std::u16string_view trimWhiteSpace(std::u16string_view text) {
    auto isSpace = [](char16_t c) { return std::iswspace(static_cast<std::wint_t>(c)) != 0; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    // Stops at `begin`, so a text of nothing but white space ends as an empty view. The result
    // points into the caller's characters and is valid only as long as they are.
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace Norvik::Text
