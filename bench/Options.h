#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Bench {

/// What the command line asked for; see PeecBench.cpp for the options.
struct Options {
    std::vector<std::size_t> sizes = {10000, 100000, 1000000};
    int reps = 7;
    std::size_t lookups = 200000;
    std::string dir;
    std::string dataFile;
    std::size_t batchCases = 1000000;
    std::size_t batchModel = 10000;
    // The product leaf walks its table on every question, so batch is measured for several
    // sizes of the product file; the event and eec files have batchModel entries.
    std::vector<std::size_t> batchProducts = {100, 1000, 10000, 100000};
    // The product walk alone is measured for these sizes of the product file.
    std::vector<std::size_t> walkProducts = {100, 1000, 10000, 100000};
    // explain is timed against run on a model whose three files have this many entries.
    std::size_t explainModel = 1000000;
    std::string tshost;
    std::string floorPlugin;
    std::string passThrough;
    bool memory = true;
    bool batch = true;
    bool walk = true;
    bool explain = true;
    bool breakdown = false;
};

/// Reads the options; throws a std::runtime_error naming a wrong one.
Options parseOptions(int argc, char** argv);

} // namespace Bench
