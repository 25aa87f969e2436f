// How long the checker takes over a large mapping file, against the plug-in's own reading of the
// same file in the same run, alternated: `check_bench [ENTRIES] [ROUNDS]` prints both, the median
// of the rounds' ratios with their spread, and the ratio against its target.

#include "MappingGenerator.h"
#include "Timing.h"
#include "check/MappingCheck.h"
#include "common/StringFunctions.h"
#include "mapping/MappingKindTraits.h"
#include "norvik/host/XercesSession.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Norvik::Mapping::MappingKind;

// check of a file against the plug-in's own first load of it.
constexpr double kCheckTarget = 1.5;

double seconds(const std::function<void()>& work) {
    const Bench::Clock::time_point start = Bench::Clock::now();
    work();
    return Bench::secondsSince(start);
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t entries = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const Norvik::Host::XercesSession xerces;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("check-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);

    const struct {
        MappingKind kind;
        const char* name;
    } files[] = {
        {MappingKind::Product, "products"},
        {MappingKind::Event, "events"},
        {MappingKind::Eec, "eecs"},
    };
    std::printf("%zu entries, medians of %d alternated rounds\n", entries, rounds);
    for (const auto& file : files) {
        const std::filesystem::path path = folder / (std::string("m_") + file.name + ".xml");
        std::ofstream(path, std::ios::binary)
            << Bench::renderMappingFile(file.kind, Bench::generateRecords(file.kind, entries, 7));
        std::u16string name;
        std::size_t bad = 0;
        Norvik::Text::fromUtf8(path.string(), name, bad);
        std::vector<double> plugin;
        std::vector<double> checker;
        std::vector<double> ratios;
        std::size_t findings = 0;
        for (int round = 0; round < rounds; ++round) {
            double times[2] = {};
            // Alternated, the order turning each round, so that a busy moment of the machine
            // falls on either side.
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn + round) % 2 == 0) {
                    times[0] = seconds([&] {
                        Norvik::Mapping::withKindTraits(
                            file.kind, [&](auto traits) { decltype(traits)::read(name); });
                    });
                } else {
                    times[1] = seconds([&] {
                        std::vector<Tshost::Check::Finding> found;
                        Tshost::Check::checkMappingFile(file.kind, name, found);
                        findings = found.size();
                    });
                }
            }
            plugin.push_back(times[0]);
            checker.push_back(times[1]);
            ratios.push_back(times[1] / times[0]);
        }
        const Bench::Spread ratio = Bench::spreadOf(ratios);
        std::printf("%-8s plug-in %.3f s, checker %.3f s (%zu findings), ratio %.2f [%.2f .. "
                    "%.2f] (<= %.1f) %s\n",
                    file.name, Bench::median(plugin), Bench::median(checker), findings,
                    ratio.median, ratio.low, ratio.high, kCheckTarget,
                    ratio.median <= kCheckTarget ? "ok" : "MISSED");
    }
    std::filesystem::remove_all(folder);
    return 0;
}
