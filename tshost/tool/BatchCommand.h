#pragma once

#include <string>
#include <vector>

namespace Tshost {

/// One-line summary of `tshost batch`, for the tool's help.
extern const char* const kBatchSummary;

/// `tshost batch MODEL_FILE CASES.csv [--plugin PATH] [-o OUT.csv]`: the evidence for every
/// recorded case of a CSV file, written back as CSV. `argv` is the whole command line; answers
/// the exit status.
int batchCommand(const std::vector<std::string>& argv);

} // namespace Tshost
