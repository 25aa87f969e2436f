#pragma once

// `tshost batch` with the plug-in against the same tool with ConstantEvidencePlugin.so, which
// reads nothing and answers constant states: the floor of what the tool costs.

#include "Options.h"
#include "Ratio.h"

#include <vector>

namespace Bench {

/// Times both over `options.batchCases` cases for each size of the product file in
/// `options.batchProducts`, printing the figures as they come, and answers the ratios; says
/// that it skipped when the tool or the constant plug-in is missing.
std::vector<Ratio> reportBatches(const Options& options);

} // namespace Bench
