#pragma once

// A mapping file whose bytes and declared encoding disagree: a byte-order mark that contradicts
// the declaration, UTF-8 text declared as a single-byte encoding, non-ASCII bytes declared as
// US-ASCII. The parser's own words for these are about bytes and sequences, when it has any; this
// says what the bytes are, what the declaration says, and what the plug-in reads as a result.

#include "MappingCheck.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace Tshost::Check {

/// The finding for the file `display` whose content is `bytes` (without the zero byte that the
/// reading appends), or nothing when its bytes and its declaration agree. `entriesRead` is how
/// many entries the plug-in took from it.
std::optional<Finding> checkEncoding(std::string_view bytes, const std::string& display,
                                     std::size_t entriesRead);

} // namespace Tshost::Check
