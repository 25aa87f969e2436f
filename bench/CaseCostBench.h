#pragma once

// What one case of `tshost batch` costs inside the plug-in, split into its parts: giving the
// four parameters, the event search, the eec search and the product walk.

#include "Options.h"

namespace Tshost::Support {
class PluginLibrary;
}

namespace Bench {

/// Times the parts over cases of both mixes for each size in `options.batchProducts`, with event
/// and eec files of `options.batchModel` entries, and prints them with their spread.
void reportCaseCosts(const Tshost::Support::PluginLibrary& plugin, const Options& options);

} // namespace Bench
