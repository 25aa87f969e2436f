#pragma once

// The plug-in reports each parse problem as one line on standard output,
// " XML Parse error: line=L,column=C, error = MESSAGE"; these read such lines back out of what a
// host captured there.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tshost::Support {

/// One parse line, read.
struct ParseLine {
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::string message; ///< as written, UTF-8
};

/// The lines of `text` without their line feeds; a last line without one counts too, an empty
/// text has none.
std::vector<std::string> splitLines(std::string_view text);

/// `line` (without its line feed) read as a parse line; nothing when it is not one.
std::optional<ParseLine> readParseLine(std::string_view line);

/// Every parse line in `output`, in order; the other lines are passed over.
std::vector<ParseLine> readParseLines(std::string_view output);

} // namespace Tshost::Support
