#pragma once

#include <string>

namespace Tshost::Validate {

/// How one rule of the contract came out for a plug-in.
enum class Outcome {
    Pass,
    Fail,
    Skip, ///< not checked: an earlier failure left nothing to check it on
};

/// One rule's line in the report: "pass  NAME: DETAIL".
struct RuleResult {
    std::string name;
    Outcome outcome = Outcome::Pass;
    std::string detail;
};

} // namespace Tshost::Validate
