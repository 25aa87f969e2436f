#pragma once

// First load through the plug-in's exports against a bare parse of the same bytes, alternated
// with it in the same process.

#include "DataSet.h"
#include "Ratio.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Tshost::Support {
class PluginLibrary;
}

namespace Bench {

struct LoadFigures {
    std::size_t size = 0;
    double megabytes[3] = {};
    std::size_t entries[3] = {};
    double baseline[3] = {};  // fastest bare parse, seconds
    double plugin[3] = {};    // fastest first load through the exports, seconds
    double pairRatio[3] = {}; // median of the per-repetition ratios
    double pairLow[3] = {};   // smallest of them
    double pairHigh[3] = {};  // largest of them
    double setParameter = 0;  // fastest ModelNetFile
    double xmlLayer[3] = {};  // fastest loadXmlFile, with --breakdown
    double reader[3] = {};    // fastest readXxxMap, with --breakdown
    double ratio(std::size_t k) const { return plugin[k] / baseline[k]; }
};

/// The loads of `data`'s three files by a new composite of `plugin`, `reps` times, each against
/// a bare parse; with `breakdown` also the XML layer and the reader alone.
LoadFigures measureLoads(const Tshost::Support::PluginLibrary& plugin, const DataSet& data,
                         int reps, bool breakdown);

/// The table of one size's loads.
void printLoads(const LoadFigures& figures, int reps, bool breakdown);

/// First load against the bare parse from 100,000 entries on, and the growth of the load from
/// 100,000 to 1,000,000 entries when both were measured.
std::vector<Ratio> loadRatios(const std::vector<LoadFigures>& loads);

/// The load times as columns for the plot: N, then bare parse and plug-in for each file.
void writeLoadData(const std::string& path, const std::vector<LoadFigures>& loads);

} // namespace Bench
