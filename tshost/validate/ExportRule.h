#pragma once

#include "RuleResult.h"

#include <string>
#include <vector>

namespace Tshost::Validate {

/// The rule "exports": both entry points are exported and nothing else of the plug-in's own is.
/// `exported` is what the library exports (mangled); instantiations of the standard library's
/// templates and the linker's own markers are not the plug-in's and pass.
RuleResult checkExports(const std::vector<std::string>& exported);

} // namespace Tshost::Validate
