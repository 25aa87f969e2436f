#pragma once

// The protocol's small shapes made from a checked document: positions, ranges and locations,
// counted as the protocol counts them.

#include "DocumentAnalysis.h"
#include "MarkupSpans.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace Tshost::Lsp {

nlohmann::json positionJson(TextPosition position);
/// The range of `span` in `analysis`'s text.
nlohmann::json rangeJson(const DocumentAnalysis& analysis, ByteSpan span);
/// A location of `analysis`'s document.
nlohmann::json locationJson(const DocumentAnalysis& analysis, ByteSpan span);
/// The position a request names in its "position" member; nothing when it has none of the
/// protocol's shape.
std::optional<TextPosition> positionIn(const nlohmann::json& params);
/// The entry's start tag as it stands in the text.
ByteSpan entryTag(const DocumentAnalysis& analysis, std::size_t entry);

} // namespace Tshost::Lsp
