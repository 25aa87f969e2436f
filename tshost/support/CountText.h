#pragma once

#include <cstddef>
#include <string>

namespace Tshost::Support {

/// `count` with its thousands apart: "300,000".
std::string groupedCount(std::size_t count);

/// "1 row", "300,000 rows": the grouped count and the word for it.
std::string countOf(std::size_t count, const char* one, const char* many);

} // namespace Tshost::Support
