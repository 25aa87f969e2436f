#include "ValidateCommand.h"

#include "CollectorRules.h"
#include "ExportRule.h"
#include "common/StringFunctions.h"
#include "support/ExportedSymbols.h"
#include "support/JsonWriter.h"
#include "support/PluginSession.h"
#include "support/ReadableFile.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <optional>
#include <ostream>
#include <utility>

namespace Tshost {
namespace {

constexpr const char* kUsage =
    "usage: tshost validate PLUGIN [--model MODEL_FILE] [--json]\n"
    "\n"
    "Checks that the evidence-collector plug-in at PLUGIN keeps the contract, one line per rule:\n"
    "\n"
    "  exports      norvikLoadPlugin and norvikUnloadPlugin, and nothing else of its own\n"
    "  load-unload  loads and unloads pair up; unloading null does nothing\n"
    "  texts        texts are non-null, zero-terminated and outlive their collector\n"
    "  children     a leaf answers itself for any index; a composite's children are stable\n"
    "  description  getDescription answers the empty text\n"
    "  parameters   setParameter reads texts by length and copes with null of length 0\n"
    "  evidence     asked for evidence as a host asks, each leaf answers a state within 0 and\n"
    "               getStateCount() - 1: with no model, and with MODEL_FILE when given\n"
    "  memory       repeated load and unload cycles do not grow the heap\n"
    "\n"
    "  --model MODEL_FILE\n"
    "                 also ask for evidence with MODEL_FILE as ModelNetFile\n"
    "  --json         print one JSON document: the plug-in, and per rule its name, result\n"
    "                 (pass, fail or skip) and detail\n"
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

void writeJson(const std::string& path, const std::vector<Validate::RuleResult>& results,
               std::size_t failed, std::ostream& out) {
    Support::JsonWriter json;
    json.beginDocument();
    json.key("plugin");
    json.string(path);
    json.key("rules");
    json.beginArray();
    for (const Validate::RuleResult& result : results) {
        json.beginObject(Support::JsonWriter::Layout::OneLine);
        json.key("name");
        json.string(result.name);
        json.key("result");
        std::string outcome = label(result.outcome);
        for (char& c : outcome)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        json.string(outcome);
        json.key("detail");
        json.string(result.detail);
        json.endObject();
    }
    json.endArray();
    json.key("failed");
    json.number(failed);
    json.endObject();
    out << json.text();
}

// Without a library that opens, the collector rules are skipped; that is load-unload's failure
// unless the exports already failed for it. The rules make collectors of their own, so the
// session holds no root; the plug-in's log keeps its default sink and its standard output is
// left alone.
std::vector<Validate::RuleResult> checkPlugin(const std::string& path,
                                              const std::optional<std::u16string>& model) {
    std::vector<Validate::RuleResult> results{
        Validate::checkExports(Support::exportedSymbols(path))};
    Support::PluginSession::Setup setup;
    setup.createRoot = false;
    std::optional<Support::PluginSession> session;
    try {
        session.emplace(path, std::move(setup));
    } catch (const Support::PluginError& error) {
        const bool exportsFailed = results[0].outcome == Validate::Outcome::Fail;
        results.push_back({"load-unload",
                           exportsFailed ? Validate::Outcome::Skip : Validate::Outcome::Fail,
                           error.what()});
        // load-unload, the first, has its line already.
        const std::vector<const char*>& later = Validate::collectorRuleNames();
        for (auto rule = std::next(later.begin()); rule != later.end(); ++rule)
            results.push_back({*rule, Validate::Outcome::Skip, "the plug-in cannot be loaded"});
        return results;
    }
    for (Validate::RuleResult& result : Validate::checkCollectors(session->library(), model))
        results.push_back(std::move(result));
    return results;
}

} // namespace

const char* const kValidateSummary = "check that a plug-in keeps the evidence-collector contract";

int runValidateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> plugins;
    bool json = false;
    std::optional<std::string> modelFile;
    bool optionsEnded = false;
    for (auto next = args.begin(); next != args.end(); ++next) {
        const std::string& arg = *next;
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            plugins.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--model") {
            if (std::next(next) == args.end())
                return usageError(err, "--model needs a MODEL_FILE");
            modelFile = *++next;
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
    std::optional<std::u16string> model;
    if (modelFile) {
        std::u16string text;
        std::size_t bad = 0;
        if (!Norvik::Text::fromUtf8(*modelFile, text, bad))
            return usageError(err, "the model file's name is not valid UTF-8 (byte " +
                                       std::to_string(bad + 1) + ")");
        if (const std::optional<std::string> why = Support::whyUnreadable(*modelFile)) {
            err << "tshost: cannot read model file '" << *modelFile << "': " << *why << "\n";
            return 1;
        }
        model = std::move(text);
    }

    std::vector<Validate::RuleResult> results;
    try {
        results = checkPlugin(path, model);
    } catch (const Support::PluginError& error) {
        err << "tshost: " << error.what() << "\n";
        return 1;
    }
    std::size_t failed = 0;
    for (const Validate::RuleResult& result : results)
        failed += result.outcome == Validate::Outcome::Fail ? 1 : 0;
    if (json) {
        writeJson(path, results, failed, out);
        out.flush();
        return failed == 0 ? 0 : 1;
    }
    out << "tshost " TSHOST_VERSION " validate " << path << "\n";
    for (const Validate::RuleResult& result : results)
        out << label(result.outcome) << "  " << result.name << ": " << result.detail << "\n";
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
