#pragma once

// Findings that a mapping file's author has accepted as deliberate, so that `check --werror` can
// gate a repository whose files hold such entries on purpose. A finding is accepted by a comment
// right before the entry it concerns that names its kind,
//
//     <!-- tshost: accept state-zero: the heartbeat answers none on purpose -->
//     <answer source_id="SPOOLER" event_id="99" state="0"/>
//
// or by a baseline file that `check --write-baseline` wrote. A baseline matches findings by the
// file's name, the finding's kind and the entry's key as written, not by line, so that it
// survives edits elsewhere in the file.

#include "MappingCheck.h"

#include <string>
#include <vector>

namespace Tshost::Check {

/// One accepted finding of a baseline.
struct BaselineEntry {
    std::string file; ///< the file's name without its folder, UTF-8
    std::string kind;
    std::string key; ///< the entry's key attributes as written, "" for a finding about a file
};

/// Sets `key` of every finding of `report` (the key attributes of the entry at its position, as
/// written) and marks as accepted those that a comment before their entry or an entry of
/// `baseline` accepts. Each file's counts then hold its accepted findings apart.
void markAccepted(CheckReport& report, const std::vector<BaselineEntry>& baseline);

/// The baseline that accepts every finding of `report` that no comment accepts already: a
/// baseline records what is there, errors included, so that only new findings count.
std::vector<BaselineEntry> baselineOf(const CheckReport& report);

/// The text of a baseline file: a first line that names the format, then one tab-separated line
/// per entry (file, kind, key), with tab, line feed and backslash escaped.
std::string writeBaseline(const std::vector<BaselineEntry>& entries);

/// Reads a baseline file's text; throws std::runtime_error naming the line that is not one.
std::vector<BaselineEntry> readBaseline(const std::string& text);

} // namespace Tshost::Check
