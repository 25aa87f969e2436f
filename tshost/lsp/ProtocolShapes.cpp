/*
 * Translates between the byte spans used inside the server and the JSON a client sends and reads.
 * Outgoing ranges are counted by the line table kept with the analysis, so a span must come from
 * that same analysis's text.
 */
#include "ProtocolShapes.h"

#include <algorithm>
#include <limits>

namespace Tshost::Lsp {

nlohmann::json positionJson(TextPosition position) {
    return {{"line", position.line}, {"character", position.character}};
}

nlohmann::json rangeJson(const DocumentAnalysis& analysis, ByteSpan span) {
    return {{"start", positionJson(analysis.lines->positionOf(span.begin))},
            {"end", positionJson(analysis.lines->positionOf(span.end))}};
}

nlohmann::json locationJson(const DocumentAnalysis& analysis, ByteSpan span) {
    return {{"uri", analysis.uri}, {"range", rangeJson(analysis, span)}};
}

// A negative number, a fraction or a string is not an unsigned number to the library, so it gives
// nothing.
std::optional<TextPosition> positionIn(const nlohmann::json& params) {
    const auto position = params.find("position");
    if (position == params.end() || !position->is_object())
        return std::nullopt;
    const auto line = position->find("line");
    const auto character = position->find("character");
    if (line == position->end() || character == position->end() || !line->is_number_unsigned() ||
        !character->is_number_unsigned())
        return std::nullopt;
    // Larger values are clamped, not cut: 4294967296 cut to 32 bits would become 0 and point at
    // the document's start.
    constexpr auto kMost = std::numeric_limits<std::uint32_t>::max();
    return TextPosition{
        static_cast<std::uint32_t>(std::min<std::uint64_t>(line->get<std::uint64_t>(), kMost)),
        static_cast<std::uint32_t>(
            std::min<std::uint64_t>(character->get<std::uint64_t>(), kMost))};
}

// `entry` must be a valid index, as it is not checked. Where no start tag is found the span is
// empty.
ByteSpan entryTag(const DocumentAnalysis& analysis, std::size_t entry) {
    const std::size_t begin = analysis.entryOffsets[entry];
    return startTagAround(analysis.text, begin).value_or(ByteSpan{begin, begin});
}

} // namespace Tshost::Lsp
