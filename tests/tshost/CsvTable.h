#pragma once

// A strict CSV (RFC 4180) reader for checking the tool's batch output, written apart from the
// tool's own reader so that the two cannot share a mistake.

#include <string>
#include <vector>

namespace ToolTest {

using CsvRecord = std::vector<std::string>;

/// The records of `text`: fields split at commas, quoted fields with doubled quotes and line
/// breaks, records ended by CRLF or LF (the last one may lack it). Throws std::runtime_error on
/// a quote inside an unquoted field, text after a closing quote or an unclosed quote.
std::vector<CsvRecord> parseCsv(const std::string& text);

} // namespace ToolTest
