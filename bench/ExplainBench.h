#pragma once

// `tshost explain` against `tshost run` on the same case of the same model: explain runs the
// case through the plug-in as run does and reads each mapping file once more for its account.

#include "DataSet.h"
#include "Options.h"
#include "Ratio.h"

#include <vector>

namespace Bench {

/// Times both, alternated, on a model whose files have `options.explainModel` entries each
/// (`model` when it is that size, else one made for it), printing the figures as they come, and
/// answers the ratio; says that it skipped when the tool is missing.
std::vector<Ratio> reportExplain(const Options& options, const DataSet& model);

} // namespace Bench
