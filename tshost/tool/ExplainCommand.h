#pragma once

#include <string>
#include <vector>

namespace Tshost {

/// One-line summary of `tshost explain`, for the tool's help.
extern const char* const kExplainSummary;

/// `tshost explain MODEL_FILE [NAME=VALUE ...] [--plugin PATH] [--json]`: runs one case through
/// the plug-in, as `run` does, and says for each question why it got its state. `argv` is the
/// whole command line; answers the exit status (1 when the explanation and the plug-in's
/// answer disagree).
int explainCommand(const std::vector<std::string>& argv);

} // namespace Tshost
