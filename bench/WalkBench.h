#pragma once

// The product leaf's walk on its own: getState for known and unknown classes on product tables
// of several sizes, against the memory floor of any walk, a loop that sums as many 32-bit
// lengths as the table has entries.

#include "DataSet.h"
#include "Options.h"
#include "Ratio.h"

#include <vector>

namespace Tshost::Support {
class PluginLibrary;
}

namespace Bench {

/// Times both for each size in `options.walkProducts`, printing the figures as they come, and
/// answers the ratio for the misses at 10,000 classes.
std::vector<Ratio> reportWalks(const Tshost::Support::PluginLibrary& plugin,
                               const Options& options);

/// What the walk keeps beside a table costs at load time: the product file of `data` read into a
/// table `reps` times, each time the walk's arrays built from it and timed alone; printed
/// against `firstLoad`, the first load of that file through the plug-in in seconds.
void reportWalkBuild(const DataSet& data, double firstLoad, int reps);

} // namespace Bench
