#pragma once

// The fixes offered for check's findings, as workspace edits: accept the finding with a comment
// before its entry, rename a misspelt attribute to the one it was meant to be, delete a dropped
// duplicate.

#include "DocumentAnalysis.h"
#include "check/FindingKinds.h"

#include <nlohmann/json.hpp>

namespace Tshost::Lsp {

/// The code actions for the findings on lines `firstLine` to `lastLine` (0-based) of
/// `analysis`'s document.
nlohmann::json codeActionsOf(const DocumentAnalysis& analysis, std::uint32_t firstLine,
                             std::uint32_t lastLine);

/// The comment that accepts findings of `kind` before an entry: "<!-- tshost: accept KIND -->".
std::string acceptComment(Check::FindingKind kind);

} // namespace Tshost::Lsp
