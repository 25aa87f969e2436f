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
// survives edits elsewhere in the file; an element that has no key, or is no entry, by its start
// tag as written, so that an old line for another such element does not hide a new one.

#include "MappingCheck.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tshost::Check {

/// One accepted finding of a baseline.
struct BaselineEntry {
    std::string file; ///< the file's name without its folder, UTF-8
    std::string kind; ///< the kind's name as written; one that no kind has matches nothing
    /// The entry's key attributes as written; the start tag as written (white space made one
    /// space) for an element that is no entry or an entry without a key; "" for a finding
    /// about a file.
    std::string key;
    std::uint64_t line = 0; ///< its line in the baseline file; 0 when it was not read from one
};

/// Sets `key` of every finding of `report` (what tells its entry or element apart, as
/// `BaselineEntry::key` says) and marks as accepted those that a comment before their entry or
/// an entry of `baseline` accepts. Adds what accepts nothing: each name of an accept comment
/// that accepts no finding (a warning, with the nearest kind for a name that is none), and each
/// entry of `baseline`, read from the file `baselineName`, that matches no finding (a note).
/// Each file's counts then hold its accepted findings apart.
void markAccepted(CheckReport& report, const std::vector<BaselineEntry>& baseline,
                  const std::string& baselineName);

/// The baseline that accepts every finding of `report` that no comment accepts already: a
/// baseline records what is there, errors included, so that only new findings count.
std::vector<BaselineEntry> baselineOf(const CheckReport& report);

/// The text of a baseline file: a first line that names the format, then one tab-separated line
/// per entry (file, kind, key), with tab, line feed and backslash escaped.
std::string writeBaseline(const std::vector<BaselineEntry>& entries);

/// Reads a baseline file's text; throws std::runtime_error naming the line that is not one.
std::vector<BaselineEntry> readBaseline(const std::string& text);

} // namespace Tshost::Check
