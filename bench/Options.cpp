/*
 * Turns the command line into an Options by starting from the defaults and overwriting a member
 * for each option met. Arguments are read from left to right, so the last value of a repeated
 * option wins. The paths of the helper files are filled in at the end, beside the executable, if
 * they are still empty.
 */
#include "Options.h"

#include "BenchFiles.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace Bench {
namespace {

// Splits at the commas: "100,1000" gives {100, 1000}. An empty text gives an empty list, while an
// empty item, as in "1,,2", makes std::stoul throw.
std::vector<std::size_t> parseSizes(const std::string& text) {
    std::vector<std::size_t> sizes;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        sizes.push_back(std::stoul(item));
    return sizes;
}

} // namespace

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves `i` onto the value, so that the loop does not take it for an option; a branch must
        // therefore call it just once. The next argument is taken whatever it looks like.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::runtime_error("missing value after " + arg);
            return argv[++i];
        };
        // Counts given as 0 are raised to 1, so `--reps 0` still makes one repetition.
        if (arg == "--sizes")
            options.sizes = parseSizes(value());
        else if (arg == "--reps")
            options.reps = std::max(1, std::stoi(value()));
        else if (arg == "--lookups")
            options.lookups = std::max<std::size_t>(1, std::stoul(value()));
        else if (arg == "--dir")
            options.dir = value();
        else if (arg == "--data")
            options.dataFile = value();
        else if (arg == "--batch-cases")
            options.batchCases = std::max<std::size_t>(1, std::stoul(value()));
        else if (arg == "--batch-model")
            options.batchModel = std::max<std::size_t>(1, std::stoul(value()));
        else if (arg == "--batch-products")
            options.batchProducts = parseSizes(value());
        else if (arg == "--explain-model")
            options.explainModel = std::max<std::size_t>(1, std::stoul(value()));
        else if (arg == "--walk-products")
            options.walkProducts = parseSizes(value());
        else if (arg == "--tshost")
            options.tshost = value();
        else if (arg == "--floor-plugin")
            options.floorPlugin = value();
        else if (arg == "--no-memory")
            options.memory = false;
        else if (arg == "--pass-through")
            options.passThrough = value();
        else if (arg == "--no-walk")
            options.walk = false;
        else if (arg == "--no-batch")
            options.batch = false;
        else if (arg == "--no-explain")
            options.explain = false;
        else if (arg == "--breakdown")
            options.breakdown = true;
        else
            throw std::runtime_error("unknown option " + arg);
    }
    // The run takes its largest data set from this list. The walk's list may be empty: its loop
    // then does nothing.
    if (options.sizes.empty())
        throw std::runtime_error("no sizes");
    // Done after the loop, so that a given path wins wherever it stands; a path given as an empty
    // text counts as not given.
    if (options.tshost.empty())
        options.tshost = directoryOfExecutable() + "/tshost";
    if (options.floorPlugin.empty())
        options.floorPlugin = directoryOfExecutable() + "/ConstantEvidencePlugin.so";
    if (options.passThrough.empty())
        options.passThrough = directoryOfExecutable() + "/csv_pass_through";
    return options;
}

} // namespace Bench
