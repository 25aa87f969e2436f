/*
 * Measures how long the plug-in takes to load each mapping file for the first time, with a bare
 * DOM parse of the same bytes as the yardstick. measureLoads collects the times of all repetitions
 * and reduces them to one LoadFigures per data size; printLoads, loadRatios and writeLoadData only
 * read those figures. Arrays of three are indexed by leafIndex throughout, and the same number
 * picks the composite's child, so the two orders must agree.
 */
#include "LoadBench.h"

#include "BareParse.h"
#include "HostCalls.h"
#include "Timing.h"
#include "common/StringFunctions.h"
#include "mapping/MappingKindTraits.h"
#include "norvik/collector/EvidenceCollector.h"
#include "norvik/plugin/HostParameters.h"
#include "support/PluginLibrary.h"
#include "xml/XmlLoader.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <stdexcept>

using Norvik::Mapping::MappingKind;

namespace Bench {
namespace {

// Every timed load starts from a heap that has given its free memory back, as in a host that
// has just started: otherwise whichever of the two runs second would find the pages the first
// one freed and skip their faults.
void returnFreeMemory() {
    ::malloc_trim(0);
}

// Reads the table of `kind` and keeps it in `kept`, so that its destruction is not timed.
void readTable(MappingKind kind, const std::string& file, std::size_t& entries,
               std::shared_ptr<void>& kept) {
    const std::u16string name = Norvik::Text::toUtf16(file);
    // withKindTraits turns the run-time `kind` into a type, so one body serves all three tables.
    // The shared_ptr<void> still destroys the table as its real type, since make_shared fixed the
    // deleter.
    Norvik::Mapping::withKindTraits(kind, [&](auto traits) {
        using Table = typename decltype(traits)::Table;
        auto table = std::make_shared<Table>(decltype(traits)::read(name));
        entries = table->size();
        kept = table;
    });
}

} // namespace

LoadFigures measureLoads(const Tshost::Support::PluginLibrary& plugin, const DataSet& data,
                         int reps, bool breakdown) {
    LoadFigures figures;
    figures.size = data.size;
    std::vector<double> bare[3], load[3], ratios[3], layer[3], reader[3], parameter;
    const std::u16string modelNetFile = Norvik::Text::toUtf16(data.modelNetFile);
    for (int rep = 0; rep < reps; ++rep) {
        // A new composite for each repetition: a leaf that had already loaded its file would make
        // the next time something other than a first load.
        const Tshost::Support::Collector composite = plugin.create();
        Clock::time_point start = Clock::now();
        setParameter(*composite, Norvik::Parameters::kModelNetFile.utf16(), modelNetFile);
        parameter.push_back(secondsSince(start));
        for (MappingKind kind : kKinds) {
            const std::size_t k = leafIndex(kind);
            Norvik::EvidenceCollector* leaf = composite->getChild(static_cast<std::int32_t>(k));
            double bareTime = 0;
            double loadTime = 0;
            // Which of the two goes first changes from one repetition to the next.
            const bool bareFirst = (rep + static_cast<int>(k)) % 2 == 0;
            // Turn 0 is the bare parse when `bareFirst` holds and the load when it does not; turn
            // 1 is the other one. In repetition 0 files 0 and 2 start with the bare parse and file
            // 1 with the load; repetition 1 reverses all three. The heap is trimmed before the
            // clock starts, so the trimming itself is not timed.
            for (int turn = 0; turn < 2; ++turn) {
                returnFreeMemory();
                start = Clock::now();
                if ((turn == 0) == bareFirst) {
                    bareDomParse(data.bytes[k]);
                    bareTime = secondsSince(start);
                } else {
                    // This first question to the leaf is what counts as its load, so nothing may
                    // ask the leaf for evidence or states earlier in the repetition.
                    if (!leaf->providesEvidence())
                        throw std::runtime_error("a leaf gives no evidence");
                    loadTime = secondsSince(start);
                }
            }
            // The leaf counts one state more than its table has entries. The call stands after the
            // timed turns, and with `breakdown` the reader's table size checks the result.
            figures.entries[k] = static_cast<std::size_t>(leaf->getStateCount() - 1);
            figures.megabytes[k] = static_cast<double>(data.bytes[k].size()) / (1 << 20);
            bare[k].push_back(bareTime);
            load[k].push_back(loadTime);
            // Dividing within the repetition keeps together two times taken right after each
            // other, which the fastest times of the whole run need not be.
            ratios[k].push_back(loadTime / bareTime);

            if (breakdown) {
                // Where the time goes: the XML layer alone, and the reader without the leaf.
                returnFreeMemory();
                start = Clock::now();
                // The conversion of the path falls inside the timed span, as it does in readTable.
                if (Norvik::Xml::loadXmlFile(Norvik::Text::toUtf16(data.files[k])).empty())
                    throw std::runtime_error("loadXmlFile gave no document");
                layer[k].push_back(secondsSince(start));
                std::size_t entries = 0;
                // Declared outside the timed call and released at the end of the block, after the
                // time has been taken.
                std::shared_ptr<void> kept;
                returnFreeMemory();
                start = Clock::now();
                readTable(kind, data.files[k], entries, kept);
                reader[k].push_back(secondsSince(start));
                if (entries != figures.entries[k])
                    throw std::runtime_error("the reader and the leaf disagree on the table");
            }
        }
    }
    // `layer` and `reader` hold times only with `breakdown`; otherwise minimum is handed empty
    // vectors for them.
    for (std::size_t k = 0; k < 3; ++k) {
        figures.baseline[k] = minimum(bare[k]);
        figures.plugin[k] = minimum(load[k]);
        // The median pair can differ from LoadFigures::ratio, which divides the two fastest times.
        // Bare parses of 1.0 and 2.0 s against loads of 3.0 and 2.0 s give pairs of 3.0 and 1.0,
        // but a ratio of 2.0.
        figures.pairRatio[k] = median(ratios[k]);
        figures.pairLow[k] = minimum(ratios[k]);
        figures.pairHigh[k] = *std::max_element(ratios[k].begin(), ratios[k].end());
        figures.xmlLayer[k] = minimum(layer[k]);
        figures.reader[k] = minimum(reader[k]);
    }
    figures.setParameter = minimum(parameter);
    return figures;
}

void printLoads(const LoadFigures& f, int reps, bool breakdown) {
    std::printf("\nfirst load, N = %zu (fastest of %d; seconds)\n", f.size, reps);
    std::printf("  %-8s %8s %9s %10s %10s %8s %10s %15s", "file", "MiB", "entries", "bare DOM",
                "plug-in", "ratio", "pair med.", "[min .. max]");
    if (breakdown)
        std::printf(" %10s %10s", "xml layer", "reader");
    std::printf("\n");
    for (MappingKind kind : kKinds) {
        const std::size_t k = leafIndex(kind);
        std::printf("  %-8s %8.1f %9zu %10.4f %10.4f %8.3f %10.3f  [%.3f .. %.3f]",
                    mappingName(kind), f.megabytes[k], f.entries[k], f.baseline[k], f.plugin[k],
                    f.ratio(k), f.pairRatio[k], f.pairLow[k], f.pairHigh[k]);
        if (breakdown)
            std::printf(" %10.4f %10.4f", f.xmlLayer[k], f.reader[k]);
        std::printf("\n");
    }
    std::printf("  setParameter(ModelNetFile): %.1f us\n", f.setParameter * 1e6);
}

std::vector<Ratio> loadRatios(const std::vector<LoadFigures>& loads) {
    std::vector<Ratio> ratios;
    const LoadFigures* at100k = nullptr;
    const LoadFigures* at1m = nullptr;
    // The pointers refer to elements of `loads`, which stays unchanged here. If a size occurs
    // twice, the later figures are used for the growth.
    for (const LoadFigures& f : loads) {
        if (f.size == 100000)
            at100k = &f;
        if (f.size == 1000000)
            at1m = &f;
        if (f.size < 100000)
            continue;
        for (MappingKind kind : kKinds) {
            const std::size_t k = leafIndex(kind);
            // The median of the alternated pairs, which a busy moment of the machine moves less
            // than the ratio of the two fastest.
            ratios.push_back({Figure::FirstLoad,
                              formatText("%-7s N = %-8zu", mappingName(kind), f.size),
                              f.pairRatio[k],
                              formatText("  [%.3f .. %.3f; fastest %.3f]", f.pairLow[k],
                                         f.pairHigh[k], f.ratio(k))});
        }
    }
    // The table grows tenfold between the two sizes, so a load that is linear in the entries gives
    // about 10: 0.05 s and 0.60 s give 12. The bare parse's growth stands beside it to show how
    // much of that parsing alone would explain.
    if (at100k != nullptr && at1m != nullptr) {
        for (MappingKind kind : kKinds) {
            const std::size_t k = leafIndex(kind);
            ratios.push_back(
                {Figure::LoadGrowth, formatText("%-7s", mappingName(kind)),
                 at1m->plugin[k] / at100k->plugin[k],
                 formatText("  [bare parse %.2f]", at1m->baseline[k] / at100k->baseline[k])});
        }
    }
    return ratios;
}

void writeLoadData(const std::string& path, const std::vector<LoadFigures>& loads) {
    std::ofstream data(path, std::ios::trunc);
    // The column names follow the index order 0, 1, 2 of the loop below, so the two must change
    // together.
    data << "# N\tbare_products_s\tplugin_products_s\tbare_events_s\tplugin_events_s"
            "\tbare_eecs_s\tplugin_eecs_s\n";
    for (const LoadFigures& f : loads) {
        data << f.size;
        for (std::size_t k = 0; k < 3; ++k)
            data << '\t' << f.baseline[k] << '\t' << f.plugin[k];
        data << '\n';
    }
}

} // namespace Bench
