#pragma once

#include <string>

namespace Tshost::Validate {

/// How one rule of the contract came out for a plug-in.
enum class Outcome {
    Pass,
    Fail,
    Skip, ///< not checked: an earlier failure left nothing to check it on
    /// not checked: validate could not run it (no process could be started for it), which says
    /// nothing of the plug-in
    NotRun,
};

/// One rule's line in the report: "pass  NAME: DETAIL".
struct RuleResult {
    std::string name;
    Outcome outcome = Outcome::Pass;
    std::string detail;
};

} // namespace Tshost::Validate
