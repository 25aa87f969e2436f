#pragma once

// What the language features tell of one entry of a checked mapping file: hover, go to
// definition and the outline.

#include "DocumentAnalysis.h"
#include "explain/CaseExplainer.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Tshost::Lsp {

/// The host parameters under which the plug-in looks up the key of entry `entry`: ProductClass;
/// SourceId and EventId; EventId and an EventData that holds the code.
std::vector<Explain::CaseParameter> parametersFor(const DocumentAnalysis& analysis,
                                                  std::size_t entry);

/// The hover of the entry at `position`: what the plug-in answers for its key, in explain's
/// words; null when no entry stands there.
nlohmann::json hoverOf(const DocumentAnalysis& analysis, TextPosition position);

/// The entry that wins over the entry at `position` (a dropped duplicate, a shadowed case
/// twin), as a location; null for any other place.
nlohmann::json definitionOf(const DocumentAnalysis& analysis, TextPosition position);

/// The entries by key, in file order, as document symbols.
nlohmann::json documentSymbolsOf(const DocumentAnalysis& analysis);

} // namespace Tshost::Lsp
