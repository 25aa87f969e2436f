#pragma once

// Peak resident memory of one load against that of a bare parse of the same file, each in a
// child process of its own, so that each peak is the child's own.

#include "DataSet.h"
#include "Ratio.h"

#include <vector>

namespace Bench {

/// Measures the peaks for each of `data`'s files, printing them as they come, and answers the
/// ratios.
std::vector<Ratio> reportPeaks(const DataSet& data);

/// The child's side, `peec_bench --peak baseline FILE` or `--peak plugin MODEL_NET_FILE
/// LEAF_INDEX`: one parse or one load, then "peak_kib=N" on standard output.
int runPeakChild(int argc, char** argv);

} // namespace Bench
