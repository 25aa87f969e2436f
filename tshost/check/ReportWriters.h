#pragma once

// The two forms of a check report: compiler-style text lines for a person, JSON for a program.

#include "MappingCheck.h"

#include <iosfwd>

namespace Tshost::Check {

/// The findings as "FILE:LINE:COLUMN: severity: message" lines, then a summary per file.
void writeText(const CheckReport& report, std::ostream& out);

/// The same report as one JSON document: the model, one line per file and per finding, and the
/// totals.
void writeJson(const CheckReport& report, std::ostream& out);

} // namespace Tshost::Check
