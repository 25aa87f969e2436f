#pragma once

// Completion of the attribute names that the plug-in reads, inside an answer element's start
// tag. It works on the text as it stands now, which a check may not have reached yet.

#include "TextLines.h"
#include "mapping/MappingFormat.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace Tshost::Lsp {

/// The attributes of `kind`'s answer element that the start tag around `position` of `text`
/// does not have yet, when `position` is where an attribute name goes; an empty list otherwise.
nlohmann::json attributeCompletions(std::string_view text, Norvik::Mapping::MappingKind kind,
                                    TextPosition position);

} // namespace Tshost::Lsp
