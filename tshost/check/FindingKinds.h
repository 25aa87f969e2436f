#pragma once

// The kinds of finding that `check` reports, each with a stable name, its severity and a text
// that says what it means and what to do: for the text report's "[kind]", for `--list-kinds`
// and the help, for reports that carry a rule per kind (SARIF), and for baselines, which key a
// finding by what its kind is about.

#include <string>
#include <string_view>
#include <vector>

namespace Tshost::Check {

/// What a finding of a kind is about, which tells what keys it in a baseline.
enum class KindScope {
    File,    ///< the file (or model) as a whole, or a place in it that is no element
    Entry,   ///< an entry, keyed by its key attributes as written
    Element, ///< an element that is no entry, keyed by its start tag as written
};

struct FindingKind {
    std::string_view name; ///< the stable name a finding carries, such as "duplicate-key"
    KindScope scope;
    std::string_view severity; ///< as findings of it are reported: "warning", "error or warning"
    std::string_view title;    ///< a few words: "Duplicate key"
    std::string_view help;     ///< what the plug-in does, and what to do about it
};

/// Every kind, in a fixed order.
const std::vector<FindingKind>& findingKinds();

/// The kind named `name`, or null for a name that no finding carries.
const FindingKind* findingKind(std::string_view name);

/// The kind whose name is nearest to `name`, a misspelling of it; null when none is near.
const FindingKind* nearestFindingKind(std::string_view name);

/// The kinds as a table for a person: name, severity and title, one line each, aligned.
std::string listOfKinds();

/// Where the documentation of `kind` stands: the README's anchor for it, as an absolute URI.
std::string helpUriOf(std::string_view kind);

/// Where the tool's documentation stands, as an absolute URI.
std::string documentationUri();

} // namespace Tshost::Check
