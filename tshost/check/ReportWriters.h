#pragma once

// The forms of a check report: compiler-style text lines for a person, JSON for a program, SARIF
// for a CI system that shows findings beside the lines they are about.

#include "MappingCheck.h"

#include <iosfwd>
#include <string_view>

namespace Tshost::Check {

/// The findings as "FILE:LINE:COLUMN: severity: message" lines, then a summary per file. Accepted
/// findings are counted in the summary, and shown only with `showAccepted`.
void writeText(const CheckReport& report, bool showAccepted, std::ostream& out);

/// The same report as one JSON document: the model, one line per file and per finding, and the
/// totals.
void writeJson(const CheckReport& report, std::ostream& out);

/// The same findings as a SARIF 2.1.0 log: one run of the tool, one rule per kind of finding
/// met (with its help text and level), one result per finding with its file, line and column.
/// `toolVersion` is the tool's version.
void writeSarif(const CheckReport& report, std::string_view toolVersion, std::ostream& out);

} // namespace Tshost::Check
