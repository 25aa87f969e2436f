#pragma once

#include <string>
#include <vector>

namespace Tshost {

/// One-line summary of `tshost info`, for the tool's help.
extern const char* const kInfoSummary;

/// `tshost info [--plugin PATH] [--json]`: the plug-in's collector tree without a model. `argv`
/// is the whole command line; answers the exit status.
int infoCommand(const std::vector<std::string>& argv);

} // namespace Tshost
