#include "ValidateCommand.h"

#include "CollectorRules.h"
#include "ExportRule.h"
#include "norvik/host/XercesSession.h"
#include "support/ExportedSymbols.h"
#include "support/PluginLibrary.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <memory>
#include <ostream>

namespace Tshost {
namespace {

constexpr const char* kUsage =
    "usage: tshost validate PLUGIN\n"
    "\n"
    "Checks that the evidence-collector plug-in at PLUGIN keeps the contract, one line per rule:\n"
    "\n"
    "  exports      norvikLoadPlugin and norvikUnloadPlugin, and nothing else of its own\n"
    "  load-unload  loads and unloads pair up; unloading null does nothing\n"
    "  texts        texts are non-null, zero-terminated and outlive their collector\n"
    "  children     a leaf answers itself for any index; a composite's children are stable\n"
    "  description  getDescription answers the empty text\n"
    "  parameters   setParameter reads texts by length and copes with null of length 0\n"
    "  memory       repeated load and unload cycles do not grow the heap\n"
    "\n"
    "  --help         show this help\n"
    "\n"
    "Exit status: 0 when no rule fails, 1 when one does, 2 for a wrong command line.\n";

int usageError(std::ostream& err, const std::string& message) {
    err << "tshost: validate: " << message << " (see 'tshost validate --help')\n";
    return 2;
}

const char* label(Validate::Outcome outcome) {
    switch (outcome) {
    case Validate::Outcome::Pass:
        return "pass";
    case Validate::Outcome::Fail:
        return "FAIL";
    case Validate::Outcome::Skip:
        return "skip";
    }
    return "?";
}

// Without a library that opens, the collector rules are skipped; that is load-unload's failure
// unless the exports already failed for it.
std::vector<Validate::RuleResult> checkPlugin(const std::string& path) {
    std::vector<Validate::RuleResult> results{
        Validate::checkExports(Support::exportedSymbols(path))};
    std::unique_ptr<Support::PluginLibrary> library;
    try {
        library = std::make_unique<Support::PluginLibrary>(path);
    } catch (const Support::PluginError& error) {
        const bool exportsFailed = results[0].outcome == Validate::Outcome::Fail;
        results.push_back({"load-unload",
                           exportsFailed ? Validate::Outcome::Skip : Validate::Outcome::Fail,
                           error.what()});
        for (const char* rule : {"texts", "children", "description", "parameters", "memory"})
            results.push_back({rule, Validate::Outcome::Skip, "the plug-in cannot be loaded"});
        return results;
    }
    for (Validate::RuleResult& result : Validate::checkCollectors(*library))
        results.push_back(std::move(result));
    return results;
}

} // namespace

const char* const kValidateSummary = "check that a plug-in keeps the evidence-collector contract";

int runValidateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> plugins;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            plugins.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return 0;
        } else {
            return usageError(err, "unknown option '" + arg + "'");
        }
    }
    if (plugins.empty())
        return usageError(err, "missing PLUGIN");
    if (plugins.size() > 1)
        return usageError(err, "one PLUGIN only, got '" + plugins[1] + "' too");
        // The loader takes a bare name as a library to search for; the user means the file here.
#if defined(_WIN32)
    const bool bare = plugins[0].find_first_of("/\\:") == std::string::npos;
#else
    const bool bare = plugins[0].find('/') == std::string::npos;
#endif
    const std::string path = bare ? "./" + plugins[0] : plugins[0];

    std::vector<Validate::RuleResult> results;
    try {
        const Norvik::Host::XercesSession xerces;
        results = checkPlugin(path);
    } catch (const Support::PluginError& error) {
        err << "tshost: " << error.what() << "\n";
        return 1;
    }
    out << "tshost " TSHOST_VERSION " validate " << path << "\n";
    std::size_t failed = 0;
    for (const Validate::RuleResult& result : results) {
        out << label(result.outcome) << "  " << result.name << ": " << result.detail << "\n";
        failed += result.outcome == Validate::Outcome::Fail ? 1 : 0;
    }
    if (failed == 0)
        out << path << ": no rule fails\n";
    else
        out << path << ": " << failed << " of " << results.size() << " rules fail\n";
    out.flush();
    return failed == 0 ? 0 : 1;
}

int validateCommand(const std::vector<std::string>& argv) {
    const auto first = std::next(
        argv.begin(), std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(argv.size()), 2));
    const std::vector<std::string> args(first, argv.end());
    return runValidateCommand(args, std::cout, std::cerr);
}

} // namespace Tshost
