#pragma once

// The kinds of finding that `check` reports, each with a stable name and a text that says what
// it means and what to do, for reports that carry a rule per kind (SARIF) and for people who
// look a kind up.

#include <string_view>
#include <vector>

namespace Tshost::Check {

struct FindingKind {
    std::string_view name;  ///< the stable name a finding carries, such as "duplicate-key"
    std::string_view title; ///< a few words: "Duplicate key"
    std::string_view help;  ///< what the plug-in does, and what to do about it
};

/// Every kind, in a fixed order.
const std::vector<FindingKind>& findingKinds();

/// The kind named `name`, or null for a name that no finding carries.
const FindingKind* findingKind(std::string_view name);

} // namespace Tshost::Check
