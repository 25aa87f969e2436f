#pragma once

#include "norvik/collector/StringRef.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Norvik::Text {

/// The characters of `ref` where they lie: exactly `ref.length` of them, none when `chars` is
/// null or the length is not above 0. Valid while the host's record is.
WideStringView viewOf(const StringRef& ref);

/// A text of our own holding exactly the characters of `viewOf(ref)`.
std::u16string toText(const StringRef& ref);

/// `text` made to hold exactly the characters of `viewOf(ref)`, reusing its storage.
void assignText(std::u16string& text, const StringRef& ref);

/// A `StringRef` over a zero-terminated character array, such as a library constant.
template <std::size_t N> constexpr StringRef literalRef(const WideChar (&text)[N]) {
    return {text, static_cast<std::int32_t>(N - 1)};
}

/// A `StringRef` over `text`; valid while `text` lives unchanged.
StringRef toStringRef(const WideString& text);

/// `text` in the boundary's character type, and back: copies of the same UTF-16 code units (the
/// same type where the boundary's character is char16_t).
WideString toWide(std::u16string_view text);
std::u16string fromWide(WideStringView text);

/// Whether `wide` and `text` hold the same code units: a text in the boundary's type compared
/// with one of ours without a copy.
bool sameUnits(WideStringView wide, std::u16string_view text);

/// The number `text` starts with, read the way `atoi` reads its UTF-8 form: ASCII white space
/// skipped, an optional sign, ASCII digits up to the first other character; 0 when no digit
/// comes. Out-of-range numbers saturate at INT32_MAX / INT32_MIN.
std::int32_t toInteger(std::u16string_view text);

/// The code point at `text[at]`, a surrogate pair joined, and moves `at` past it; an unpaired
/// surrogate answers `unpaired`.
char32_t nextCodePoint(std::u16string_view text, std::size_t& at, char32_t unpaired);

/// UTF-8 form of `text`; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

/// UTF-16 form of UTF-8 `text`. On invalid UTF-8 answers false and sets `errorOffset` to the
/// byte offset of the first bad sequence.
bool fromUtf8(std::string_view text, std::u16string& out, std::size_t& errorOffset);

/// UTF-16 form of `text`, which must already be valid UTF-8 (a literal, a name the program made):
/// throws std::invalid_argument, naming the byte offset, where it is not. Input from outside goes
/// through `fromUtf8`, which reports the offset instead.
std::u16string toUtf16(std::string_view text);

/// `c` with an ASCII capital letter made small; every other code unit as it is. The fold of
/// `equalsNoCase`, independent of the process's locale.
constexpr char16_t asciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

/// Whether `a` and `b` are equal when ASCII letters are compared without regard to case; the
/// answer does not depend on the process's locale.
bool equalsNoCase(std::u16string_view a, std::u16string_view b);

/// `text` without leading and trailing white space, as `iswspace` classifies it.
std::u16string_view trimWhiteSpace(std::u16string_view text);

} // namespace Norvik::Text
