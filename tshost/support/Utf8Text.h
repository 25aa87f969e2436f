#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Tshost::Support {

/// `text` with every byte that does not begin a valid UTF-8 sequence replaced by U+FFFD, so that
/// it can go into JSON; valid text comes back unchanged.
std::string repairUtf8(std::string_view text);

/// The number of code points in valid UTF-8 `text` (continuation bytes are not counted): the
/// width of the text in a table of narrow characters.
std::size_t codePointCount(std::string_view text);

} // namespace Tshost::Support
