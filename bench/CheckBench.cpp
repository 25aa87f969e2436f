// How long the checker takes over a large mapping file, against the plug-in's own reading of the
// same file in the same run: `check_bench [ENTRIES] [ROUNDS]` prints both and their ratio.

#include "MappingGenerator.h"
#include "check/MappingCheck.h"
#include "common/StringFunctions.h"
#include "mapping/MappingKindTraits.h"
#include "norvik/host/XercesSession.h"

#include <algorithm>
#include <chrono>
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

// Uses the steady clock, which does not jump when the system time is set.
double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// two middle values: 1, 2, 3, 4 answers 3. There must be at least one value.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t entries = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    // Held until main ends, so that the session outlasts every timed read and check.
    const Norvik::Host::XercesSession xerces;
    // The process id keeps two runs at the same time out of each other's folder.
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
    std::printf("%zu entries, median of %d rounds\n", entries, rounds);
    for (const auto& file : files) {
        const std::filesystem::path path = folder / (std::string("m_") + file.name + ".xml");
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before anything reads it. The fixed seed 7 gives the same entries on every run.
        std::ofstream(path, std::ios::binary)
            << Bench::renderMappingFile(file.kind, Bench::generateRecords(file.kind, entries, 7));
        std::u16string name;
        std::size_t bad = 0;
        Norvik::Text::fromUtf8(path.string(), name, bad);
        std::vector<double> plugin;
        std::vector<double> checker;
        std::size_t findings = 0;
        // Both readers take turns within a round, so a change in the machine's speed touches both
        // medians.
        for (int round = 0; round < rounds; ++round) {
            plugin.push_back(seconds([&] {
                Norvik::Mapping::withKindTraits(file.kind,
                                                [&](auto traits) { decltype(traits)::read(name); });
            }));
            // The list is made inside the timed work, so each round starts from an empty one and
            // pays for filling and freeing it. `findings` keeps the last round's count.
            checker.push_back(seconds([&] {
                std::vector<Tshost::Check::Finding> found;
                Tshost::Check::checkMappingFile(file.kind, name, found);
                findings = found.size();
            }));
        }
        std::printf("%-8s plug-in %.3f s, checker %.3f s (%zu findings), ratio %.2f\n", file.name,
                    median(plugin), median(checker), findings, median(checker) / median(plugin));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
