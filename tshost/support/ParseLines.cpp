/*
 * Splits captured output into lines and keeps those that match the parse-line format from start to
 * end. The two helpers work as a small cursor parser: each checks the front of a string_view and,
 * on success, moves it past what it took, so the next call starts there.
 */
#include "ParseLines.h"

namespace Tshost::Support {
namespace {

// Consumes `prefix` from the front of `text`; answers whether it was there.
bool consume(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// Consumes a decimal number, as the plug-in writes it: digits only.
bool consumeNumber(std::string_view& text, std::uint64_t& value) {
    std::size_t digits = 0;
    value = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        const auto digit = static_cast<std::uint64_t>(text[digits] - '0');
        // Tests before multiplying, so the value cannot wrap: after 1844674407370955161 a digit 5
        // still fits (it gives UINT64_MAX), while a 6 is refused.
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
        ++digits;
    }
    text.remove_prefix(digits);
    return digits > 0;
}

} // namespace

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        // Steps over the line feed: "a\n\nb" gives "a", "" and "b". After a last unterminated
        // line, start passes the size and ends the loop.
        start = end + 1;
    }
    return lines;
}

std::optional<ParseLine> readParseLine(std::string_view line) {
    ParseLine read;
    if (!consume(line, " XML Parse error: line=") || !consumeNumber(line, read.line) ||
        !consume(line, ",column=") || !consumeNumber(line, read.column) ||
        !consume(line, ", error = "))
        return std::nullopt;
    // What is left after the fixed parts is the message, commas included; it may be empty.
    read.message = std::string(line);
    return read;
}

std::vector<ParseLine> readParseLines(std::string_view output) {
    std::vector<ParseLine> found;
    for (const std::string& line : splitLines(output)) {
        if (std::optional<ParseLine> read = readParseLine(line))
            found.push_back(std::move(*read));
    }
    return found;
}

} // namespace Tshost::Support
