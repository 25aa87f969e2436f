#pragma once

#include "MappingRules.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tshost::Check {

/// A text the parser library handed over, null read as empty.
std::u16string_view viewOf(const char16_t* text);

/// `text` in double quotes, with quotes, backslashes and control characters escaped.
std::string inQuotes(std::u16string_view text);

/// `text` as it stands when it reads unambiguously in a message (no white space at its ends, no
/// quotes, commas, parentheses or control characters), otherwise `inQuotes(text)`.
std::string shown(std::u16string_view text);

/// A key of `rules`' file whose text field is `text` and number field `number`, its fields in
/// the table's order: the product class, (source id, event id) or (event id, code).
std::string keyText(const MappingRules& rules, std::u16string_view text, std::int32_t number);

/// "1 entry", "2 entries": `count` and the word for it.
std::string plural(std::size_t count, const char* one, const char* many);

/// The lines of `lines` (ascending, not empty) as runs of consecutive lines, at most five of
/// them named: " (lines 4 to 9, 12 and 3 more)", " (line 7)".
std::string lineRuns(const std::vector<std::uint64_t>& lines);

/// `text` with the ASCII capitals made small, as the plug-in folds case.
std::u16string foldAsciiCase(std::u16string_view text);

/// `text` with the capitals of ASCII and of the common Latin, Greek and Cyrillic letters made
/// small: for telling a user that two texts differ only in case where the plug-in, which folds
/// ASCII letters only, takes them for different ones.
std::u16string foldLetterCase(std::u16string_view text);

} // namespace Tshost::Check
