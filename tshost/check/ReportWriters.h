#pragma once

// The forms of a check report: compiler-style text lines for a person, JSON for a program, SARIF
// for a CI system that shows findings beside the lines they are about.

#include "MappingCheck.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace Tshost::Check {

struct TextOptions {
    bool showAccepted = false; ///< show accepted findings too; they are counted in any case
    bool showAll = false;      ///< one line per finding, also where many say the same
};

/// The findings as "FILE:LINE:COLUMN: severity: message [kind]" lines, then a summary per file.
/// Findings of one file that say the same of other places are one line and a note that counts
/// the others, unless `showAll`. Accepted findings are counted in the summary, and shown only
/// with `showAccepted`.
void writeText(const CheckReport& report, const TextOptions& options, std::ostream& out);

/// The same report as one JSON document: the model, one line per file and per finding, and the
/// totals.
void writeJson(const CheckReport& report, std::ostream& out);

struct SarifOptions {
    std::string_view toolVersion; ///< the tool's version
    /// The folder that the files' URIs are relative to (originalUriBaseIds); none: the files'
    /// names as given.
    std::optional<std::string> baseFolder;
};

/// The same findings as a SARIF 2.1.0 log: one run of the tool, one rule per kind of finding
/// met (with its descriptions, help link and level), one result per finding with its file,
/// line and column.
void writeSarif(const CheckReport& report, const SarifOptions& options, std::ostream& out);

/// The SARIF log of a run that could not check anything: no results, and `error` as the
/// invocation's notification.
void writeSarifFailure(const std::string& error, std::string_view toolVersion, std::ostream& out);

} // namespace Tshost::Check
