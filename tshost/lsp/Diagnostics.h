#pragma once

// check's findings on a document as the protocol's diagnostics.

#include "DocumentAnalysis.h"
#include "MarkupSpans.h"

#include <nlohmann/json.hpp>

namespace Tshost::Lsp {

/// The diagnostics of `analysis`: one per finding that the text does not accept, with its range,
/// severity, kind as code, the kind's help, the entries it concerns and, for an entry that never
/// answers, the Unnecessary tag.
nlohmann::json diagnosticsOf(const DocumentAnalysis& analysis);

/// The diagnostic of one finding of `analysis`.
nlohmann::json diagnosticOf(const DocumentAnalysis& analysis, const Check::Finding& finding);

/// The protocol's severity for check's: 1 error, 2 warning, 3 information (a note).
int protocolSeverity(Check::Severity severity);

/// The span that a finding at check's `line` and `column` marks in `analysis`'s text.
ByteSpan findingSpan(const DocumentAnalysis& analysis, const Check::Finding& finding);

} // namespace Tshost::Lsp
