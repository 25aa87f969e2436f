#include "BatchBench.h"

#include "BenchFiles.h"
#include "DataSet.h"
#include "Random.h"
#include "RunProgram.h"
#include "Timing.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

using Norvik::Mapping::MappingKind;

namespace Bench {
namespace {

struct BatchFigures {
    std::size_t cases = 0;
    std::size_t modelSize = 0;
    std::size_t productSize = 0;
    double real = 0;  // fastest, seconds
    double floor = 0; // fastest, seconds
};

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// Cases as a host would record them: known and unknown product classes, events and codes.
void writeCases(const std::string& path, const DataSet& model, std::size_t count) {
    const auto& products = model.records[leafIndex(MappingKind::Product)];
    const auto& events = model.records[leafIndex(MappingKind::Event)];
    const auto& eecs = model.records[leafIndex(MappingKind::Eec)];
    Random random(kSeed ^ count);
    std::string out = "ProductClass,SourceId,EventId,EventData\n";
    out.reserve(count * 96);
    for (std::size_t i = 0; i < count; ++i) {
        const MappingRecord& product = products[random.below(products.size())];
        const MappingRecord& event = events[random.below(events.size())];
        const MappingRecord& eec = eecs[random.below(eecs.size())];
        // Half of the cases name the event of a known code, half a known event.
        const std::int32_t eventId = random.below(2) == 0 ? eec.eventId : event.eventId;
        out += csvField(random.below(10) == 0 ? product.text + " Z" : product.text);
        out += ',';
        out += csvField(event.text);
        out += ',';
        out += std::to_string(eventId);
        out += ',';
        out += csvField("Severity=2,EC=" + eec.text + ",Origin=engine");
        out += '\n';
    }
    writeFile(path, out);
}

std::size_t countLines(const std::string& path) {
    const std::string content = readFile(path);
    return static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n'));
}

// Runs `tool` with `arguments` and answers how long it took; throws when it fails.
double timeTool(const std::string& tool, const std::vector<std::string>& arguments) {
    const Clock::time_point start = Clock::now();
    const ProgramRun run = runProgram(tool, arguments);
    const double seconds = secondsSince(start);
    if (run.exitStatus != 0)
        throw std::runtime_error(tool + " failed: " + run.output);
    return seconds;
}

BatchFigures measureBatch(const Options& options, const DataSet& model) {
    BatchFigures figures;
    figures.cases = options.batchCases;
    figures.modelSize = model.size;
    figures.productSize = model.records[leafIndex(MappingKind::Product)].size();
    const std::string cases = options.dir + "/cases.csv";
    const std::string realOut = options.dir + "/batch-real.csv";
    const std::string floorOut = options.dir + "/batch-floor.csv";
    writeCases(cases, model, options.batchCases);
    std::vector<double> real, floor;
    const int reps = std::min(options.reps, 3);
    for (int rep = 0; rep < reps; ++rep) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool realTurn = (turn == 0) == (rep % 2 == 0);
            const std::string& out = realTurn ? realOut : floorOut;
            const std::string plugin = realTurn ? pluginPath() : options.floorPlugin;
            const double seconds = timeTool(options.tshost, {"batch", model.modelNetFile, cases,
                                                             "--plugin", plugin, "-o", out});
            (realTurn ? real : floor).push_back(seconds);
        }
    }
    for (const std::string* out : {&realOut, &floorOut}) {
        if (countLines(*out) != options.batchCases + 1)
            throw std::runtime_error(*out + ": not one row per case");
    }
    figures.real = minimum(real);
    figures.floor = minimum(floor);
    for (const std::string& file : {cases, realOut, floorOut})
        std::remove(file.c_str());
    return figures;
}

} // namespace

std::vector<Ratio> reportBatches(const Options& options) {
    std::vector<Ratio> ratios;
    if (!fileExists(options.tshost) || !fileExists(options.floorPlugin)) {
        std::printf("\ntshost batch: skipped, %s or %s is missing\n", options.tshost.c_str(),
                    options.floorPlugin.c_str());
        return ratios;
    }
    std::printf("\ntshost batch, %zu cases, event and eec files of %zu entries (fastest "
                "of %d; seconds)\n",
                options.batchCases, options.batchModel, std::min(options.reps, 3));
    std::printf("  product classes   real plug-in   constant plug-in (floor)   ratio\n");
    for (std::size_t products : options.batchProducts) {
        const DataSet model = makeDataSet(options.dir, options.batchModel, products);
        const BatchFigures batch = measureBatch(options, model);
        removeDataSet(model);
        std::printf("  %15zu   %12.3f   %24.3f   %5.2f\n", batch.productSize, batch.real,
                    batch.floor, batch.real / batch.floor);
        ratios.push_back({Figure::Batch, formatText("%6zu product classes", batch.productSize),
                          batch.real / batch.floor});
    }
    return ratios;
}

} // namespace Bench
