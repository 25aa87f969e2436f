// How long the checker takes over a large mapping file, against the plug-in's own reading of the
// same file in the same run: `check_bench [ENTRIES] [ROUNDS]` prints both and their ratio.

#include "MappingCheck.h"
#include "common/StringFunctions.h"
#include "hostmain/XercesSession.h"
#include "mapping/EecMap.h"
#include "mapping/EventMap.h"
#include "mapping/ProductMap.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Tshost::Check::MappingKind;

// A catalogue export: one entry per line, about one key in a hundred repeated with another
// state and one product class in a hundred repeated in another case.
std::string generate(MappingKind kind, std::size_t entries) {
    std::mt19937 random(20261222);
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const char* root = kind == MappingKind::Product ? "product_evidence"
                       : kind == MappingKind::Event ? "event_evidence"
                                                    : "eec_evidence";
    text += std::string("<") + root + ">\n";
    for (std::size_t i = 0; i < entries; ++i) {
        std::size_t id = i;
        const unsigned roll = random() % 100;
        if (roll == 0 && i > 0)
            id = random() % i; // a repeated key
        std::string name =
            "CLASS-" + std::to_string(id % 100000) + "-" + std::to_string(id / 100000);
        if (roll == 1)
            std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        const std::string state = std::to_string(1 + random() % 40);
        switch (kind) {
        case MappingKind::Product:
            text += "  <answer product_class=\"" + name + "\" state=\"" + state + "\"/>\n";
            break;
        case MappingKind::Event:
            text += "  <answer source_id=\"SRC" + std::to_string(id % 50) + "\" event_id=\"" +
                    std::to_string(id) + "\" state=\"" + state + "\"/>\n";
            break;
        case MappingKind::Eec:
            text += "  <answer event_id=\"" + std::to_string(id % 1000) + "\" eec=\"E" +
                    std::to_string(id) + "\" state=\"" + state + "\"/>\n";
            break;
        }
    }
    return text + "</" + root + ">\n";
}

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t entries = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const Troubleshooter::XercesSession xerces;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("check-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);

    const struct {
        MappingKind kind;
        const char* name;
        std::function<std::size_t(const std::u16string&)> read;
    } files[] = {
        {MappingKind::Product, "products",
         [](const std::u16string& f) { return Norvik::readProductMap(f).size(); }},
        {MappingKind::Event, "events",
         [](const std::u16string& f) { return Norvik::readEventMap(f).size(); }},
        {MappingKind::Eec, "eecs",
         [](const std::u16string& f) { return Norvik::readEecMap(f).size(); }},
    };
    std::printf("%zu entries, median of %d rounds\n", entries, rounds);
    for (const auto& file : files) {
        const std::filesystem::path path = folder / (std::string("m_") + file.name + ".xml");
        std::ofstream(path, std::ios::binary) << generate(file.kind, entries);
        std::u16string name;
        std::size_t bad = 0;
        Norvik::fromUtf8(path.string(), name, bad);
        std::vector<double> plugin;
        std::vector<double> checker;
        std::size_t findings = 0;
        for (int round = 0; round < rounds; ++round) {
            plugin.push_back(seconds([&] { file.read(name); }));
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
