/*
 * Times the product leaf's getState against a floor, a plain loop that adds up as many lengths as
 * the table has entries. For each table size it makes a data set, loads it through the plug-in,
 * draws queries with known answers, alternates the two timings and reports the spread of their
 * quotients. A separate part times just the building of a ProductWalk from a table already read. A
 * wrong answer ends the run with an exception, so no figure is printed for it.
 */
#include "WalkBench.h"

#include "DataSet.h"
#include "HostCalls.h"
#include "ProductQueries.h"
#include "Timing.h"
#include "common/StringFunctions.h"
#include "mapping/ProductWalk.h"
#include "norvik/collector/EvidenceCollector.h"
#include "norvik/plugin/HostParameters.h"
#include "support/PluginLibrary.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

using Norvik::Mapping::MappingKind;

namespace Bench {
namespace {

// Keeps the sums of the floor loop, so that they are computed.
volatile std::uint32_t sink;

// The memory floor: `times` sums of all of `lengths`. The pointer is hidden from the optimiser
// before each sum, so that every question reads the lengths again.
double timeLengthSums(const std::vector<std::uint32_t>& lengths, std::size_t times) {
    const Clock::time_point start = Clock::now();
    std::uint32_t total = 0;
    for (std::size_t t = 0; t < times; ++t) {
        const std::uint32_t* at = lengths.data();
        asm volatile("" : "+r"(at));
        // Unsigned, so that a sum that overflows wraps in a defined way; the work counts here, not
        // the value.
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < lengths.size(); ++i)
            sum += at[i];
        total += sum;
    }
    const double seconds = secondsSince(start);
    sink = total;
    return seconds / static_cast<double>(times);
}

// Seconds per question of getState: (set the class + getState) - (set the class); throws on a
// wrong answer.
double timeGetState(Norvik::EvidenceCollector& leaf, const std::vector<ProductQuery>& queries) {
    // Wrong answers are only counted inside the timed loop and reported after both loops.
    std::size_t wrong = 0;
    Clock::time_point start = Clock::now();
    for (const ProductQuery& q : queries) {
        setParameter(leaf, Norvik::Parameters::kProductClass.utf16(), q.productClass);
        wrong += leaf.getState() != q.expected;
    }
    const double withState = secondsSince(start);
    // The same parameter calls again without getState: if the first loop took 500 ns per question
    // and this one 200 ns, getState is charged 300 ns.
    start = Clock::now();
    for (const ProductQuery& q : queries)
        setParameter(leaf, Norvik::Parameters::kProductClass.utf16(), q.productClass);
    const double parametersOnly = secondsSince(start);
    if (wrong != 0)
        throw std::runtime_error("product walk: " + std::to_string(wrong) + " wrong answers");
    // Timing noise can make the difference negative when getState is very quick, hence the bound
    // at 0. `queries` must not be empty.
    return std::max(withState - parametersOnly, 0.0) / static_cast<double>(queries.size());
}

} // namespace

std::vector<Ratio> reportWalks(const Tshost::Support::PluginLibrary& plugin,
                               const Options& options) {
    std::vector<Ratio> ratios;
    std::printf("\nproduct walk: getState per question against the floor, a loop summing as many "
                "32-bit lengths\nas the table has entries; median [min .. max] of %d alternated "
                "repetitions\n",
                options.reps);
    std::printf("  classes  kind    questions   getState ns   floor ns   ratio median [min .. "
                "max]\n");
    for (std::size_t products : options.walkProducts) {
        const DataSet data = makeDataSet(options.dir, 100, products);
        const auto& records = data.records[leafIndex(MappingKind::Product)];
        const Tshost::Support::Collector composite = plugin.create();
        setParameter(*composite, Norvik::Parameters::kModelNetFile.utf16(),
                     Norvik::Text::toUtf16(data.modelNetFile));
        // Child 0 has to be the product leaf, since the records, the questions and the parameter
        // set on it are all for products.
        Norvik::EvidenceCollector& leaf = *composite->getChild(0);
        leaf.providesEvidence();
        // The state count is one more than the number of table entries.
        const auto entries = static_cast<std::size_t>(leaf.getStateCount() - 1);
        std::vector<std::uint32_t> lengths;
        // Repeated keys leave the table with fewer entries than the file has records, so the first
        // `entries` records stand in for it. The floor needs the right number of lengths, not the
        // exact ones.
        for (std::size_t i = 0; i < entries; ++i)
            lengths.push_back(static_cast<std::uint32_t>(records[i].text.size()));

        // About the same work for every size: fewer questions to larger tables.
        const std::size_t count = std::clamp<std::size_t>(
            options.lookups * 100 / std::max<std::size_t>(products, 1), 100, options.lookups);
        // With the default 200000 look-ups, `count` is 200000 for 100 products, 2000 for 10000 and
        // 200 for 100000; hits and misses get that many each.
        std::vector<ProductQuery> hits, misses;
        drawProductQueries(records, foldedProductAnswers(records), count, kSeed, hits, misses);

        std::vector<double> walkTimes[2], floors, ratioSets[2];
        for (int rep = 0; rep < options.reps; ++rep) {
            double walk[2] = {};
            double floor = 0;
            for (int turn = 0; turn < 2; ++turn) {
                // Even repetitions time the walk first and odd ones the floor first, so that a
                // slow drift in machine speed does not favour one side.
                if ((turn == 0) == (rep % 2 == 0)) {
                    walk[0] = timeGetState(leaf, hits);
                    walk[1] = timeGetState(leaf, misses);
                } else {
                    floor = timeLengthSums(lengths, count);
                }
            }
            floors.push_back(floor);
            for (int k = 0; k < 2; ++k) {
                walkTimes[k].push_back(walk[k]);
                // The quotient is taken within one repetition, whose two timings lie close
                // together. The median of these quotients can thus differ from the quotient of the
                // two medians printed beside it.
                ratioSets[k].push_back(walk[k] / floor);
            }
        }
        removeDataSet(data);
        for (int k = 0; k < 2; ++k) {
            const Spread ratio = spreadOf(ratioSets[k]);
            std::printf("  %7zu  %-6s  %9zu   %11.1f   %8.1f   %6.2f [%.2f .. %.2f]\n", entries,
                        k == 0 ? "hits" : "misses", count, median(walkTimes[k]) * 1e9,
                        median(floors) * 1e9, ratio.median, ratio.low, ratio.high);
            // Only the misses at 10000 products go on to the comparison with the target; the rest
            // is just printed. The test uses the size asked for, as `entries` can be smaller.
            if (k == 1 && products == 10000)
                ratios.push_back({Figure::Walk, formatText("%6zu classes, misses", entries),
                                  ratio.median,
                                  formatText("  [%.2f .. %.2f]", ratio.low, ratio.high)});
        }
    }
    return ratios;
}

// `firstLoad` is in seconds, like the times here: a build of 0.005 against a load of 0.2 prints as
// 2.50%.
void reportWalkBuild(const DataSet& data, double firstLoad, int reps) {
    const std::string& file = data.files[leafIndex(MappingKind::Product)];
    std::vector<double> times;
    std::size_t entries = 0;
    // Three builds at most, however many repetitions were asked for.
    for (int rep = 0; rep < std::min(reps, 3); ++rep) {
        // Read anew each time, because the constructor takes the table by move; the reading stays
        // outside the timed part.
        Norvik::Mapping::ProductMap table =
            Norvik::Mapping::readProductMap(Norvik::Text::toUtf16(file));
        // Must come before the move below, after which the table's size can no longer be relied
        // on.
        entries = table.size();
        const Clock::time_point start = Clock::now();
        const Norvik::Mapping::ProductWalk walk(std::move(table));
        times.push_back(secondsSince(start));
    }
    const Spread spread = spreadOf(times);
    std::printf("\nthe walk's arrays for the %zu-entry product table: %.1f ms [%.1f .. %.1f], "
                "%.2f%% of its first load\n",
                entries, spread.median * 1e3, spread.low * 1e3, spread.high * 1e3,
                100 * spread.median / firstLoad);
}

} // namespace Bench
