/*
 * Times three whole programs over one CSV of generated cases: tshost with the real plug-in, tshost
 * with the constant one, and the CSV pass-through. For each product size reportBatches makes a
 * data set, lets measureBatch run the programs and check what they wrote, and turns the times into
 * printed rows and ratios. Ratios are formed inside one repetition, while the printed seconds are
 * the fastest over the repetitions. In measureBatch the indices 0, 1 and 2 stand for real, floor
 * and pass-through in every array.
 */
#include "BatchBench.h"

#include "BenchFiles.h"
#include "CaseMix.h"
#include "DataSet.h"
#include "RunProgram.h"
#include "Timing.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

using Norvik::Mapping::MappingKind;

namespace Bench {
namespace {

// Fastest times in seconds, and per repetition the real plug-in over the constant one and the
// constant one over the pass-through.
struct BatchFigures {
    std::size_t productSize = 0;
    double real = 0;
    double floor = 0;
    double passThrough = 0;
    std::vector<double> overFloor;
    std::vector<double> overPassThrough;
};

// Counts newline characters: a last line without one is not counted, and a row with a line break
// inside a quoted field would count as two.
std::size_t countLines(const std::string& path) {
    const std::string content = readFile(path);
    return static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n'));
}

// Runs `tool` with `arguments` and answers how long it took; throws when it fails.
double timeTool(const std::string& tool, const std::vector<std::string>& arguments) {
    const Clock::time_point start = Clock::now();
    const ProgramRun run = runProgram(tool, arguments);
    // Covers starting the program and waiting for its end, but not the look at its exit status.
    const double seconds = secondsSince(start);
    if (run.exitStatus != 0)
        throw std::runtime_error(tool + " failed: " + run.output);
    return seconds;
}

// The three runs of each repetition, in an order that turns from one repetition to the next.
BatchFigures measureBatch(const Options& options, const DataSet& model, CaseMix mix) {
    BatchFigures figures;
    // Taken from the records and not from the requested size, because makeDataSet reads a product
    // size of 0 as the size of the other files.
    figures.productSize = model.records[leafIndex(MappingKind::Product)].size();
    const std::string cases = options.dir + "/cases.csv";
    const std::string outs[3] = {options.dir + "/batch-real.csv", options.dir + "/batch-floor.csv",
                                 options.dir + "/batch-pass.csv"};
    writeFile(cases, casesCsv(makeCases(model, options.batchCases, mix)));
    std::vector<double> times[3];
    const int reps = std::min(options.reps, 3);
    for (int rep = 0; rep < reps; ++rep) {
        double seconds[3] = {};
        for (int turn = 0; turn < 3; ++turn) {
            // Repetition 0 runs 0, 1, 2, repetition 1 runs 1, 2, 0 and repetition 2 runs 2, 0, 1.
            // Over three repetitions each program has stood once in each place, so none gains from
            // always coming after the same neighbour.
            const int run = (turn + rep) % 3;
            if (run == 2)
                seconds[run] = timeTool(options.passThrough, {cases, outs[run], "WHAT_PRODUCT",
                                                              "WHAT_EVENT", "WHAT_EEC"});
            else
                seconds[run] =
                    timeTool(options.tshost,
                             {"batch", model.modelNetFile, cases, "--plugin",
                              run == 0 ? pluginPath() : options.floorPlugin, "-o", outs[run]});
            times[run].push_back(seconds[run]);
        }
        // Both times come from this repetition, so a slow spell of the machine tends to weigh on
        // both sides of the division.
        figures.overFloor.push_back(seconds[0] / seconds[1]);
        figures.overPassThrough.push_back(seconds[1] / seconds[2]);
    }
    // One line for the header and one per case: 1000 cases must give 1001 lines.
    if (countLines(outs[0]) != options.batchCases + 1)
        throw std::runtime_error(outs[0] + ": not one row per case");
    // Equal bytes show that both programs did the same CSV work, without which their ratio would
    // compare unlike things. This holds only while the column names given to the pass-through
    // match the constant plug-in's leaf ids in text and order. Each repetition overwrites the
    // files, so the last one is compared.
    if (readFile(outs[1]) != readFile(outs[2]))
        throw std::runtime_error("the pass-through wrote other rows than tshost with the constant "
                                 "plug-in");
    figures.real = minimum(times[0]);
    figures.floor = minimum(times[1]);
    figures.passThrough = minimum(times[2]);
    std::remove(cases.c_str());
    for (const std::string& file : outs)
        std::remove(file.c_str());
    return figures;
}

} // namespace

std::vector<Ratio> reportBatches(const Options& options) {
    std::vector<Ratio> ratios;
    for (const std::string* program :
         {&options.tshost, &options.floorPlugin, &options.passThrough}) {
        // The first missing program ends the report with an empty list, before any data set is
        // written.
        if (!fileExists(*program)) {
            std::printf("\ntshost batch: skipped, %s is missing\n", program->c_str());
            return ratios;
        }
    }
    const int reps = std::min(options.reps, 3);
    std::printf("\ntshost batch, %zu cases, event and eec files of %zu entries; the floor is the "
                "tool with\nthe constant plug-in, the pass-through the tool's CSV reader and "
                "writer alone (fastest of %d,\nseconds; ratios: median [min .. max] of the "
                "alternated repetitions)\n",
                options.batchCases, options.batchModel, reps);
    std::printf("  mix            product classes   real plug-in   floor    pass-through   real / "
                "floor           floor / pass-through\n");
    for (std::size_t products : options.batchProducts) {
        const DataSet model = makeDataSet(options.dir, options.batchModel, products);
        for (const CaseMix mix : {CaseMix::ServiceDesk, CaseMix::Catalogue}) {
            const BatchFigures batch = measureBatch(options, model, mix);
            const Spread overFloor = spreadOf(batch.overFloor);
            const Spread overPass = spreadOf(batch.overPassThrough);
            std::printf("  %-12s   %15zu   %12.3f   %5.3f    %12.3f   %5.2f [%.2f .. %.2f]   %5.2f "
                        "[%.2f .. %.2f]\n",
                        caseMixName(mix), batch.productSize, batch.real, batch.floor,
                        batch.passThrough, overFloor.median, overFloor.low, overFloor.high,
                        overPass.median, overPass.low, overPass.high);
            // 1.5 up to a thousand classes, 2 up to ten thousand; beyond that, no target.
            if (products <= 10000)
                ratios.push_back(
                    {Figure::Batch,
                     formatText("%-12s %6zu product classes", caseMixName(mix), batch.productSize),
                     overFloor.median,
                     formatText("  [%.2f .. %.2f]", overFloor.low, overFloor.high),
                     products <= 1000 ? 1.5 : 2.0});
            // Neither the constant plug-in nor the pass-through reads a mapping file, so the first
            // product size is enough for this ratio.
            if (products == options.batchProducts.front())
                ratios.push_back(
                    {Figure::ToolFloor,
                     formatText("%-12s %zu cases", caseMixName(mix), options.batchCases),
                     overPass.median, formatText("  [%.2f .. %.2f]", overPass.low, overPass.high)});
        }
        // Removed only after both mixes, which run on the same files.
        removeDataSet(model);
    }
    return ratios;
}

} // namespace Bench
