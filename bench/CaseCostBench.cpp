/*
 * Splits the time of one case inside the plug-in into parts by timing loops that each do a little
 * more and subtracting one from another. For each product size and mix, reportCaseCosts converts
 * the cases to host strings, prepares a composite and has timeLoop run every loop in a turning
 * order. The subtractions are made within one repetition, and their median and range are printed.
 * Conversion and preparation must come before the first timed loop, or they would be charged to
 * the cases.
 */
#include "CaseCostBench.h"

#include "CaseMix.h"
#include "DataSet.h"
#include "Timing.h"
#include "common/StringFunctions.h"
#include "norvik/collector/EvidenceCollector.h"
#include "norvik/plugin/HostParameters.h"
#include "support/PluginLibrary.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace Bench {
namespace {

// The loops timed, alternated: the records alone, the parameters, and the parameters with each
// leaf's getState. A part's cost is its loop less the parameters' loop; the parameters' cost is
// their loop less the records'.
enum Loop { Records, Parameters, WithEvent, WithEec, WithProduct, LoopCount };

// The values are kept already converted, in the order of kNames, so that the timed loops only make
// references to them.
struct HostCase {
    std::array<Norvik::WideString, 4> values;
};

// Position p must mean the same parameter here, in HostCase::values and in `texts` below; a swap
// would hand a value over under another parameter's name.
const std::array<Norvik::StringRef, 4> kNames = {
    Norvik::Parameters::kProductClass.ref(), Norvik::Parameters::kSourceId.ref(),
    Norvik::Parameters::kEventId.ref(), Norvik::Parameters::kEventData.ref()};

// Seconds per case of one loop over `cases`.
double timeLoop(Loop loop, Norvik::EvidenceCollector& composite, const std::vector<HostCase>& cases,
                long& sink) {
    // The children stand in the order product, event, eec. Records and Parameters get child 0 as
    // well but never ask it.
    Norvik::EvidenceCollector* const leaf =
        loop == WithEvent ? composite.getChild(1)
                          : (loop == WithEec ? composite.getChild(2) : composite.getChild(0));
    const Clock::time_point start = Clock::now();
    for (const HostCase& c : cases) {
        for (std::size_t p = 0; p < 4; ++p) {
            const Norvik::StringRef name = kNames[p];
            const Norvik::StringRef value = Norvik::Text::toStringRef(c.values[p]);
            // The baseline walks the same names and values without calling the composite, so
            // subtracting it removes the cost of the loop itself.
            if (loop == Records)
                sink += name.length + value.length;
            else
                sink += composite.setParameter(name, value);
        }
        // Relies on the order of the enum: the three loops that ask a leaf come after Records and
        // Parameters.
        if (loop >= WithEvent)
            sink += leaf->getState();
    }
    return secondsSince(start) / static_cast<double>(cases.size());
}

} // namespace

void reportCaseCosts(const Tshost::Support::PluginLibrary& plugin, const Options& options) {
    std::printf("\nper case inside the plug-in, event and eec files of %zu entries (ns; median "
                "[min .. max]\nof %d alternated repetitions; each part less the loop that only "
                "gives the parameters)\n",
                options.batchModel, options.reps);
    std::printf("  mix            product classes   cases   parameters          event search      "
                "  eec search          product walk        in all\n");
    for (std::size_t products : options.batchProducts) {
        const DataSet model = makeDataSet(options.dir, options.batchModel, products);
        for (const CaseMix mix : {CaseMix::ServiceDesk, CaseMix::Catalogue}) {
            // A walk of 100,000 classes takes tens of microseconds: fewer cases there.
            const std::size_t count = products >= 100000
                                          ? std::min<std::size_t>(options.lookups, 20000)
                                          : options.lookups;
            std::vector<HostCase> cases;
            // makeCases mixes the count into its seed, so a size with a lowered count gets a
            // different list of cases, not the start of the longer one.
            for (const Case& c : makeCases(model, count, mix)) {
                HostCase host;
                const std::string* texts[] = {&c.productClass, &c.sourceId, &c.eventId,
                                              &c.eventData};
                for (std::size_t p = 0; p < 4; ++p)
                    host.values[p] = Norvik::Text::toWide(Norvik::Text::toUtf16(*texts[p]));
                cases.push_back(std::move(host));
            }
            const Tshost::Support::Collector composite = plugin.create();
            const Norvik::WideString netFile =
                Norvik::Text::toWide(Norvik::Text::toUtf16(model.modelNetFile));
            composite->setParameter(Norvik::Parameters::kModelNetFile.ref(),
                                    Norvik::Text::toStringRef(netFile));
            // Asked after the model's path is given and before any timing, so that what a leaf
            // does on its first such call is not charged to a case.
            for (std::int32_t leaf = 0; leaf < 3; ++leaf)
                composite->getChild(leaf)->providesEvidence();

            // Collects every answer, so that the compiler cannot drop the timed calls as unused.
            long sink = 0;
            std::array<std::vector<double>, LoopCount> parts;
            std::vector<double> inAll;
            for (int rep = 0; rep < options.reps; ++rep) {
                std::array<double, LoopCount> seconds{};
                for (int turn = 0; turn < LoopCount; ++turn) {
                    // Repetition 0 begins with Records, repetition 1 with Parameters and ends with
                    // Records, and so on, which spreads slow drifts over the loops.
                    const auto loop = static_cast<Loop>((turn + rep) % LoopCount);
                    seconds[loop] = timeLoop(loop, *composite, cases, sink);
                }
                // With 10 ns for Records, 60 for Parameters and 200 for WithEvent, the parameters
                // cost 50 and the event search 140. Noise can push a very small part below zero.
                parts[Parameters].push_back(seconds[Parameters] - seconds[Records]);
                for (Loop loop : {WithEvent, WithEec, WithProduct})
                    parts[loop].push_back(seconds[loop] - seconds[Parameters]);
                // The sum of the four parts, shortened: three parts each take off Parameters, and
                // the fourth adds it once less Records. Loops of 200, 160 and 360 ns with 60 and
                // 10 give 720 - 120 - 10 = 590, which is 140 + 100 + 300 + 50.
                inAll.push_back(seconds[WithEvent] + seconds[WithEec] + seconds[WithProduct] -
                                2 * seconds[Parameters] - seconds[Records]);
            }
            std::printf("  %-12s   %15zu   %5zu", caseMixName(mix),
                        model.records[leafIndex(Norvik::Mapping::MappingKind::Product)].size(),
                        count);
            for (const std::vector<double>* part : {&parts[Parameters], &parts[WithEvent],
                                                    &parts[WithEec], &parts[WithProduct], &inAll}) {
                const Spread s = spreadOf(*part);
                std::printf("   %6.0f [%.0f .. %.0f]", s.median * 1e9, s.low * 1e9, s.high * 1e9);
            }
            // The comparison makes the sum count as used; its outcome changes no more than a space
            // at the end of the row.
            std::printf("%s\n", sink == 42 ? " " : "");
        }
        removeDataSet(model);
    }
}

} // namespace Bench
