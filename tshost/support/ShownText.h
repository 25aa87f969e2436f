#pragma once

#include <string>
#include <string_view>

namespace Tshost::Support {

/// `text` in double quotes, with quotes, backslashes and control characters escaped.
std::string inQuotes(std::u16string_view text);

/// `text` as it stands when it reads unambiguously in a message (no white space at its ends, no
/// quotes, commas, parentheses or control characters), otherwise `inQuotes(text)`.
std::string shown(std::u16string_view text);

} // namespace Tshost::Support
