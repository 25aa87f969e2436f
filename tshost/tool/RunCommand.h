#pragma once

#include <string>
#include <vector>

namespace Tshost {

/// One-line summary of `tshost run`, for the tool's help.
extern const char* const kRunSummary;

/// `tshost run MODEL_FILE [NAME=VALUE ...] [--plugin PATH] [--json]`: the evidence the plug-in
/// gives for one case. `argv` is the whole command line; answers the exit status.
int runCommand(const std::vector<std::string>& argv);

} // namespace Tshost
