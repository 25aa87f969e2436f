#pragma once

// getState against a bare std::map look-up of the same keys.

#include "DataSet.h"
#include "Ratio.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Tshost::Support {
class PluginLibrary;
}

namespace Bench {

struct LookupFigures {
    std::string table;
    std::string kind; // "hits" or "misses"
    std::size_t queries;
    double getState; // seconds per query
    double bareMap;  // seconds per query
    // Seconds per query of a binary search over a sorted array of as many 32-bit integers as
    // the table has entries, each query a hit or a miss as the table's: a probe's floor.
    double probeFloor;
};

/// Hits and misses of each of `data`'s tables, `count` of each, through one composite of
/// `plugin`; every answer is checked.
std::vector<LookupFigures> measureAllLookups(const Tshost::Support::PluginLibrary& plugin,
                                             const DataSet& data, std::size_t count, int reps);

/// The table of the look-ups on the tables of `size` entries.
void printLookups(const std::vector<LookupFigures>& lookups, std::size_t size, int reps);

/// What the searches keep beside the event and eec tables of `data` costs at load time: each file
/// read into a table `reps` times (at most 3), each time the search's arrays built from it and
/// timed alone; printed against `firstLoads`, the first loads of the three files through the
/// plug-in in seconds, in the order of the composite's children.
void reportSearchBuild(const DataSet& data, const double (&firstLoads)[3], int reps);

/// getState against the map and against the probe's floor for the exact look-ups (events and
/// codes).
std::vector<Ratio> lookupRatios(const std::vector<LookupFigures>& lookups);

} // namespace Bench
