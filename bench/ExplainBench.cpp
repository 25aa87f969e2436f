/*
 * Runs the tool with two commands on one model and one set of parameters, and works out how many
 * times as long `explain` takes as `run`. reportExplain chooses or makes the data set, has caseOf
 * turn its records into arguments, and times the commands in pairs through timeTool. In its
 * two-element arrays slot 0 stands for run and slot 1 for explain.
 */
#include "ExplainBench.h"

#include "BenchFiles.h"
#include "RunProgram.h"
#include "Timing.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

using Norvik::Mapping::MappingKind;

namespace Bench {
namespace {

// A case whose three keys are all in the files: explain then names the entries that answer, as
// it does for most cases a user asks about.
std::vector<std::string> caseOf(const DataSet& model) {
    // back() needs at least one record in each of the three tables.
    const MappingRecord& product = model.records[leafIndex(MappingKind::Product)].back();
    const MappingRecord& event = model.records[leafIndex(MappingKind::Event)].back();
    const MappingRecord& eec = model.records[leafIndex(MappingKind::Eec)].back();
    return {"ProductClass=" + product.text, "SourceId=" + event.text,
            "EventId=" + std::to_string(event.eventId),
            "EventData=Severity=2,EC=" + eec.text + ",Origin=engine"};
}

// The time spans the whole runProgram call. A non-zero exit status throws, so a failed run never
// counts as a fast one; `arguments` must not be empty, because the message reads its first
// element.
double timeTool(const std::string& tool, const std::vector<std::string>& arguments) {
    const Clock::time_point start = Clock::now();
    const ProgramRun run = runProgram(tool, arguments);
    const double seconds = secondsSince(start);
    if (run.exitStatus != 0)
        throw std::runtime_error(tool + " " + arguments.front() + " failed: " + run.output);
    return seconds;
}

} // namespace

std::vector<Ratio> reportExplain(const Options& options, const DataSet& given) {
    std::vector<Ratio> ratios;
    if (!fileExists(options.tshost)) {
        std::printf("\ntshost explain: skipped, %s is missing\n", options.tshost.c_str());
        return ratios;
    }
    // The caller's data set serves when its size fits. Otherwise one is made here, and `own` sees
    // to it that only that one is removed after the timing.
    const bool own = given.size != options.explainModel;
    const DataSet model = own ? makeDataSet(options.dir, options.explainModel) : DataSet{};
    const DataSet& used = own ? model : given;
    const std::vector<std::string> parameters = caseOf(used);
    std::vector<std::string> commands[2];
    for (const char* command : {"run", "explain"}) {
        std::vector<std::string>& arguments = commands[command[0] == 'e' ? 1 : 0];
        arguments = {command, used.modelNetFile};
        arguments.insert(arguments.end(), parameters.begin(), parameters.end());
        arguments.insert(arguments.end(), {"--plugin", pluginPath(), "--json"});
    }
    const int reps = std::min(options.reps, 3);
    std::vector<double> times[2];
    std::vector<double> ratiosPerRep;
    for (int rep = 0; rep < reps; ++rep) {
        double seconds[2] = {};
        for (int turn = 0; turn < 2; ++turn) {
            // Repetition 0 times run and then explain, repetition 1 the other way round, so that
            // neither always has the second turn.
            const int which = (turn + rep) % 2;
            seconds[which] = timeTool(options.tshost, commands[which]);
            times[which].push_back(seconds[which]);
        }
        // Both times come from the same repetition: 0.20 s for run and 0.30 s for explain give
        // 1.5.
        ratiosPerRep.push_back(seconds[1] / seconds[0]);
    }
    if (own)
        removeDataSet(model);
    const double low = minimum(ratiosPerRep);
    const double high = *std::max_element(ratiosPerRep.begin(), ratiosPerRep.end());
    std::printf("\ntshost explain against tshost run, one case on three files of %zu entries each "
                "(fastest of %d,\nseconds; ratio: median [min .. max] of the alternated "
                "repetitions)\n",
                used.size, reps);
    std::printf("  run %8.3f   explain %8.3f   explain / run %5.2f [%.2f .. %.2f]\n",
                minimum(times[0]), minimum(times[1]), median(ratiosPerRep), low, high);
    ratios.push_back({Figure::Explain, formatText("%zu entries a file", used.size),
                      median(ratiosPerRep), formatText("  [%.2f .. %.2f]", low, high)});
    return ratios;
}

} // namespace Bench
