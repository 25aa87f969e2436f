// Mapping-file loading measured the way a host pays for it, against a bare Xerces-C DOM parse of
// the same bytes alternated with it in the same process; look-ups against a std::map; the product
// walk against a loop that sums as many lengths; peak memory; `tshost batch` against the same
// tool with a plug-in that does nothing and against a pass-through of the CSV; and `tshost
// explain` against `tshost run` on one case. It prints figures
// and ratios and asserts nothing about time, so it also serves as the smoke test.
//
//   peec_bench [--sizes N,N,...] [--reps R] [--lookups Q] [--dir DIR] [--data FILE]
//              [--batch-cases N] [--batch-model N] [--batch-products N,N,...]
//              [--walk-products N,N,...] [--tshost PATH] [--floor-plugin PATH]
//              [--pass-through PATH] [--explain-model N] [--no-memory] [--no-walk]
//              [--no-batch] [--no-explain] [--breakdown]
//
// Writes the three files of N entries, as the run would, for profiling:
//   peec_bench --generate DIR N
//
// Internal modes, run in child processes so each peak is the child's own:
//   peec_bench --peak baseline FILE
//   peec_bench --peak plugin MODEL_NET_FILE LEAF_INDEX

#include "BatchBench.h"
#include "BenchFiles.h"
#include "CaseCostBench.h"
#include "DataSet.h"
#include "ExplainBench.h"
#include "LoadBench.h"
#include "LookupBench.h"
#include "MemoryBench.h"
#include "Options.h"
#include "Ratio.h"
#include "WalkBench.h"
#include "norvik/host/XercesSession.h"
#include "support/PluginLibrary.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace Bench;

// Each figure with a target, in the order of the report: its name there, the target (an upper
// bound) and the decimals that the target and the measured figures are printed with.
const struct {
    Figure figure;
    const char* name;
    double target;
    int targetDecimals;
    int valueDecimals;
} kTargets[] = {
    {Figure::FirstLoad, "first load / bare parse", 0.90, 2, 3},
    {Figure::LoadGrowth, "load at 1M / load at 100k", 11, 0, 2},
    {Figure::Lookup, "getState / std::map", 1.5, 1, 2},
    {Figure::ProbeFloor, "getState / int32 array search", 2, 0, 2},
    {Figure::Walk, "product getState / length-sum floor", 4, 0, 2},
    {Figure::Batch, "tshost batch / floor", 2, 1, 2},
    {Figure::ToolFloor, "tshost batch, constant plug-in / pass-through", 2, 0, 2},
    {Figure::Explain, "tshost explain / tshost run", 1.3, 1, 2},
    {Figure::PeakMemory, "peak memory / bare parse's", 0.95, 2, 3},
};

void printRatios(const std::vector<Ratio>& ratios) {
    std::printf("\nratios against the targets\n");
    for (const auto& target : kTargets) {
        for (const Ratio& ratio : ratios) {
            if (ratio.figure != target.figure)
                continue;
            const double bound = ratio.target != 0 ? ratio.target : target.target;
            std::printf("  %s, %s %6.*f  (<= %.*f) %s%s\n", target.name, ratio.subject.c_str(),
                        target.valueDecimals, ratio.value, target.targetDecimals, bound,
                        ratio.value <= bound ? "ok" : "MISSED", ratio.note.c_str());
        }
    }
}

int run(const Options& given) {
    // Each line as it is made, also when the report goes through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options = given;
    bool madeDir = false;
    if (options.dir.empty()) {
        char pattern[] = "/tmp/peec_bench.XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp");
        options.dir = pattern;
        madeDir = true;
    }
    Norvik::Host::XercesSession xerces;
    const Tshost::Support::PluginLibrary plugin(pluginPath());
    std::printf("peec_bench: %ld cores online; %d repetitions, bare parse and plug-in alternated; "
                "files in %s\n",
                ::sysconf(_SC_NPROCESSORS_ONLN), options.reps, options.dir.c_str());

    std::vector<LoadFigures> loads;
    DataSet largest;
    std::vector<DataSet> kept;
    for (std::size_t size : options.sizes) {
        DataSet data = makeDataSet(options.dir, size);
        loads.push_back(measureLoads(plugin, data, options.reps, options.breakdown));
        printLoads(loads.back(), options.reps, options.breakdown);
        if (largest.size < size) {
            if (largest.size != 0)
                kept.push_back(std::move(largest));
            largest = std::move(data);
        } else {
            kept.push_back(std::move(data));
        }
    }
    std::vector<Ratio> ratios = loadRatios(loads);

    const std::vector<LookupFigures> lookups =
        measureAllLookups(plugin, largest, options.lookups, options.reps);
    printLookups(lookups, largest.size, options.reps);
    for (const LoadFigures& load : loads) {
        if (load.size == largest.size)
            reportSearchBuild(largest, load.plugin, options.reps);
    }
    for (Ratio& ratio : lookupRatios(lookups))
        ratios.push_back(std::move(ratio));

    if (options.walk) {
        for (Ratio& ratio : reportWalks(plugin, options))
            ratios.push_back(std::move(ratio));
        for (const LoadFigures& load : loads) {
            if (load.size == largest.size) {
                reportWalkBuild(largest,
                                load.plugin[leafIndex(Norvik::Mapping::MappingKind::Product)],
                                options.reps);
                break;
            }
        }
    }
    if (options.memory) {
        for (Ratio& ratio : reportPeaks(largest))
            ratios.push_back(std::move(ratio));
    }
    if (options.batch) {
        reportCaseCosts(plugin, options);
        for (Ratio& ratio : reportBatches(options))
            ratios.push_back(std::move(ratio));
    }
    if (options.explain) {
        for (Ratio& ratio : reportExplain(options, largest))
            ratios.push_back(std::move(ratio));
    }
    printRatios(ratios);

    if (!options.dataFile.empty())
        writeLoadData(options.dataFile, loads);
    if (madeDir) {
        removeDataSet(largest);
        for (const DataSet& data : kept)
            removeDataSet(data);
        ::rmdir(options.dir.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc >= 3 && std::strcmp(argv[1], "--peak") == 0)
            return Bench::runPeakChild(argc, argv);
        if (argc == 4 && std::strcmp(argv[1], "--generate") == 0) {
            const Bench::DataSet data = Bench::makeDataSet(argv[2], std::stoul(argv[3]));
            std::printf("%s\n", data.modelNetFile.c_str());
            return 0;
        }
        return run(Bench::parseOptions(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "peec_bench: %s\n", e.what());
        return 1;
    }
}
