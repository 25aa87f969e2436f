#include "ValidateCommand.h"

#include "CollectorRules.h"
#include "ExportRule.h"
#include "common/StringFunctions.h"
#include "support/CasesHeader.h"
#include "support/CsvReader.h"
#include "support/ExportedSymbols.h"
#include "support/IsolatedCall.h"
#include "support/JsonWriter.h"
#include "support/NearName.h"
#include "support/PluginSession.h"
#include "support/ReadableFile.h"
#include "support/SystemFiles.h"
#include "support/ToolVersion.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>

namespace Tshost {
namespace {

constexpr const char* kUsage =
    "usage: tshost validate [--model MODEL_FILE] [--cases CASES_FILE] [--time-limit SECONDS]\n"
    "                       [--json] PLUGIN\n"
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
    "               getStateCount() - 1: with no model, with MODEL_FILE when given, and\n"
    "               after each row of CASES_FILE when given\n"
    "  memory       repeated load and unload cycles do not grow the heap\n"
    "\n"
    "  --model MODEL_FILE\n"
    "                 also ask for evidence with MODEL_FILE as ModelNetFile\n"
    "  --cases CASES_FILE\n"
    "                 also ask for evidence after each row of CASES_FILE, a cases file as batch\n"
    "                 reads it (its header row names the parameters), its parameters given\n"
    "                 after MODEL_FILE; a state out of range fails the rule naming the row\n"
    "                 ('cases.csv:7 ProductClass=MF-500 ...'); a file batch cannot read is an\n"
    "                 error before any rule, with batch's message\n"
    "  --time-limit SECONDS\n"
    "                 how long one rule may take (default 60, at most 86400: a day); with\n"
    "                 --cases, how long the evidence rule may take for each call into the\n"
    "                 plug-in, so that it may ask as many rows as the file holds\n"
    "  --json         print one JSON document: the plug-in, and per rule its name, result\n"
    "                 (pass, fail, skip or error) and detail; or the error that stopped it\n"
    "                 before any rule\n"
    "  --help         show this help\n"
    "\n"
    "Each collector rule runs in a process of its own, ended when it takes longer than\n"
    "--time-limit SECONDS: a plug-in that crashes or never returns fails that rule only, and\n"
    "the rule names the call that did not return. A rule whose process cannot be started\n"
    "(too little memory, too many processes: a start that fails so is tried a few times) is\n"
    "no fault of the plug-in's: its line is ERROR, and standard error says why.\n"
    "\n"
    "Exit status: 0 when no rule fails, 1 when one does, 2 for a wrong command line, 3 when\n"
    "none fails but validate could not run one.\n";

// The exit status when no rule fails but validate could not run one, and how the rule's
// detail begins then, before the reason.
constexpr int kCouldNotRun = 3;
const std::string kNotRun = "validate could not run the rule: ";

// Returns the status as well as writing the message, so that a caller can end with "return
// usageError(...)" and the 2 promised in the help is set in one place.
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
    case Validate::Outcome::NotRun:
        return "ERROR";
    }
    return "?";
}

// The version of the shape of the JSON document; the README says what a new one may change.
constexpr int kJsonShape = 1;

// How many rules failed, and how many validate could not run.
struct Tally {
    std::size_t failed = 0;
    std::size_t notRun = 0;
};

// `error`, when given, is why no rule could be checked; `results` is empty then.
void writeJson(const std::string& path, const std::vector<Validate::RuleResult>& results,
               const Tally& tally, const std::optional<std::string>& error, std::ostream& out) {
    Support::JsonWriter json;
    json.beginDocument(kJsonShape);
    json.member("plugin", path);
    if (error)
        json.member("error", *error);
    json.key("rules");
    json.beginArray();
    for (const Validate::RuleResult& result : results) {
        json.beginObject(Support::JsonWriter::Layout::OneLine);
        json.member("name", result.name);
        std::string outcome = label(result.outcome);
        for (char& c : outcome)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        json.member("result", outcome);
        json.member("detail", result.detail);
        json.endObject();
    }
    json.endArray();
    json.member("failed", tally.failed);
    json.member("notRun", tally.notRun);
    json.endObject();
    out << json.text();
}

// The rules' lines, then the verdict.
void writeText(const std::string& path, const std::vector<Validate::RuleResult>& results,
               const Tally& tally, std::ostream& out) {
    out << "tshost " << Support::toolVersion() << " validate " << path << "\n";
    for (const Validate::RuleResult& result : results)
        out << label(result.outcome) << (result.outcome == Validate::Outcome::NotRun ? " " : "  ")
            << result.name << ": " << result.detail << "\n";
    out << path << ": ";
    if (tally.failed == 0)
        out << (tally.notRun == 0 ? "no rule fails" : "no rule that ran fails");
    else
        out << tally.failed << " of " << results.size() << " rules fail";
    if (tally.notRun > 0)
        out << "; validate could not run " << tally.notRun << " of " << results.size() << " rules";
    out << "\n";
}

// Applies to each rule's process separately, not to the whole run.
constexpr std::chrono::seconds kDefaultTimeLimit{60};
// A rule's result as its process hands it back: the outcome's letter, then the detail.
constexpr const char kLetters[] = "PFS"; // Outcome::Pass, Fail, Skip
// The hidden option that makes the tool the process of one rule.
constexpr const char* kRuleOption = "--rule";

// One rule in a process of its own, this program started again for it: a collector that
// crashes or never returns fails the rule it did so in, and the rules after it still run.
// The evidence rule asks a cases file's rows one by one and names each call it makes, so its
// limit counts from the call it made last: a file of many rows may take as long as it needs.
Validate::RuleResult checkIsolated(const Validate::CollectorRule& rule, const std::string& path,
                                   const std::optional<std::string>& modelFile,
                                   const std::optional<std::string>& casesFile,
                                   std::chrono::milliseconds limit) {
    std::vector<std::string> arguments{"validate", kRuleOption, rule.name};
    if (modelFile) {
        arguments.push_back("--model");
        arguments.push_back(*modelFile);
    }
    if (casesFile) {
        arguments.push_back("--cases");
        arguments.push_back(*casesFile);
    }
    arguments.push_back("--");
    arguments.push_back(path);
    const bool perCall = casesFile && std::string(rule.name) == "evidence";
    const Support::IsolatedResult ran = Support::runIsolated(
        arguments, limit, perCall ? Support::LimitFrom::LastOutput : Support::LimitFrom::Start);
    if (!ran.started)
        return {rule.name, Validate::Outcome::NotRun, kNotRun + ran.failure};
    if (!ran.completed || ran.text.empty())
        return {rule.name, Validate::Outcome::Fail, "the check did not finish: " + ran.failure};
    const char* letter = std::strchr(kLetters, ran.text[0]);
    const auto outcome = static_cast<Validate::Outcome>(letter != nullptr ? letter - kLetters : 1);
    return {rule.name, outcome, ran.text.substr(1)};
}

// The process of one rule: its result goes back to the parent through answerIsolated.
int checkOneRule(const std::string& name, const std::string& path,
                 const Validate::EvidenceInput& input, std::ostream& err) {
    const auto& rules = Validate::collectorRules();
    const auto rule =
        std::find_if(rules.begin(), rules.end(),
                     [&](const Validate::CollectorRule& r) { return name == r.name; });
    if (rule == rules.end())
        return usageError(err, "no rule '" + name + "'");
    return Support::answerIsolated([&]() -> std::string {
        // The rules make collectors of their own, so the session holds no root; the plug-in's
        // log keeps its default sink and its standard output is left alone.
        Support::PluginSession::Setup setup;
        setup.createRoot = false;
        const Support::PluginSession session(path, std::move(setup));
        const Validate::RuleResult result = Validate::checkRule(*rule, session.library(), input);
        return kLetters[static_cast<int>(result.outcome)] + result.detail;
    });
}

// Without a library that opens, the collector rules are skipped; that is load-unload's failure
// unless the exports already failed for it.
std::vector<Validate::RuleResult> checkPlugin(const std::string& path,
                                              const std::optional<std::string>& modelFile,
                                              const std::optional<std::string>& casesFile,
                                              std::chrono::milliseconds limit) {
    std::vector<Validate::RuleResult> results{
        Validate::checkExports(Support::exportedSymbols(path))};
    try {
        Support::PluginSession::Setup setup;
        setup.createRoot = false;
        const Support::PluginSession session(path, std::move(setup));
    } catch (const Support::PluginError& error) {
        const bool exportsFailed = results[0].outcome == Validate::Outcome::Fail;
        results.push_back({"load-unload",
                           exportsFailed ? Validate::Outcome::Skip : Validate::Outcome::Fail,
                           error.what()});
        for (const Validate::CollectorRule& rule : Validate::collectorRules()) {
            if (std::string(rule.name) != results.back().name)
                results.push_back(
                    {rule.name, Validate::Outcome::Skip, "the plug-in cannot be loaded"});
        }
        return results;
    }
    for (Validate::RuleResult& result :
         Validate::checkCollectors([&](const Validate::CollectorRule& rule) {
             return checkIsolated(rule, path, modelFile, casesFile, limit);
         }))
        results.push_back(std::move(result));
    return results;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads `casesFile` through as the evidence rule will, so that a file it cannot read is an
// error before any rule, in batch's words; answers that, or nothing. The header's warnings go
// to `err`.
std::optional<std::string> whyCasesUnreadable(const std::string& casesFile, std::ostream& err) {
    if (const std::optional<std::string> why = Support::whyUnreadable(casesFile))
        return "cannot read cases file '" + casesFile + "': " + *why;
    const std::unique_ptr<std::FILE, FileCloser> file(Support::openFile(casesFile, "rb"));
    if (!file)
        return "cannot read cases file '" + casesFile + "': " + std::strerror(errno);
    try {
        Support::CsvReader reader(file.get(), casesFile);
        const Support::CasesHeader header(reader, casesFile);
        for (const std::string& warning : header.warnings())
            err << "tshost: " << warning << "\n";
        std::vector<std::string> fields;
        std::vector<Support::CasesHeader::Parameter> parameters;
        while (header.nextRow(reader, fields, parameters)) {
        }
    } catch (const Support::CsvError& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

// Seconds greater than 0, as a number of milliseconds; nothing for any other text.
std::optional<std::chrono::milliseconds> timeLimit(const std::string& text) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // The end pointer must reach the end of the text, which turns away "5s". Writing !(seconds >
    // 0) rather than seconds <= 0 also rejects "nan", for which both comparisons are false. The
    // upper bound of 86400, one day, rejects "inf" and keeps the conversion below in range.
    if (text.empty() || end != text.c_str() + text.size() || !(seconds > 0) || seconds > 86400)
        return std::nullopt;
    // Adding 0.5 before the cast rounds to the nearest millisecond: 0.0016 seconds is 1.6, then
    // 2.1, and is cut to 2.
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000 + 0.5));
}

// What the command line asks for.
struct ValidateOptions {
    std::vector<std::string> plugins;
    /// The hidden option's rule: this process is that rule's, started by validate.
    std::optional<std::string> rule;
    std::optional<std::string> modelFile;
    /// modelFile's name as the plug-in takes it.
    std::optional<std::u16string> model;
    std::optional<std::string> casesFile;
    bool json = false;
    std::chrono::milliseconds limit = kDefaultTimeLimit;
};

// Reads `value`, given to `option` (one of those that take a value), into `options`; answers
// the exit status of a usage error written to `err`.
std::optional<int> readValue(const std::string& option, const std::string& value,
                             ValidateOptions& options, std::ostream& err) {
    if (option == kRuleOption) {
        options.rule = value;
    } else if (option == "--model") {
        options.modelFile = value;
    } else if (option == "--cases") {
        // The rule's own process reads the file again.
        if (value == "-")
            return usageError(err, "--cases reads a file, not standard input");
        options.casesFile = value;
    } else {
        const auto seconds = timeLimit(value);
        if (!seconds)
            return usageError(err, "--time-limit takes a number of seconds greater than 0, "
                                   "not '" +
                                       value + "'");
        options.limit = *seconds;
    }
    return std::nullopt;
}

// Reads `args` into `options`; answers the exit status when the command ends there: its help
// was asked for, or a usage error was written to `err`.
std::optional<int> readOptions(const std::vector<std::string>& args, ValidateOptions& options,
                               std::ostream& out, std::ostream& err) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.plugins.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--model" && i + 1 == args.size()) {
            return usageError(err, "--model needs a MODEL_FILE");
        } else if (arg == "--cases" && i + 1 == args.size()) {
            return usageError(err, "--cases needs a CASES_FILE");
        } else if (arg == "--time-limit" || arg == kRuleOption || arg == "--model" ||
                   arg == "--cases") {
            if (i + 1 == args.size())
                return usageError(err, arg + " needs a value");
            if (const std::optional<int> status = readValue(arg, args[++i], options, err))
                return status;
        } else if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return 0;
        } else {
            return usageError(err,
                              "unknown option '" + arg + "'" +
                                  Support::didYouMean(arg, {"--model", "--cases", "--time-limit",
                                                            "--json", "--help"}));
        }
    }
    if (options.plugins.empty())
        return usageError(err, "missing PLUGIN");
    if (options.plugins.size() > 1)
        return usageError(err, "one PLUGIN only, got '" + options.plugins[1] + "' too");
    if (options.modelFile) {
        std::u16string text;
        std::size_t bad = 0;
        if (!Norvik::Text::fromUtf8(*options.modelFile, text, bad))
            return usageError(err, "the model file's name is not valid UTF-8 (byte " +
                                       std::to_string(bad + 1) + ")");
        options.model = std::move(text);
    }
    return std::nullopt;
}

// Counts the results; each rule that validate could not run is its own error, not a verdict on
// the plug-in, and said on `err`.
Tally tallyOf(const std::vector<Validate::RuleResult>& results, std::ostream& err) {
    Tally tally;
    for (const Validate::RuleResult& result : results) {
        tally.failed += result.outcome == Validate::Outcome::Fail ? 1 : 0;
        tally.notRun += result.outcome == Validate::Outcome::NotRun ? 1 : 0;
        if (result.outcome == Validate::Outcome::NotRun)
            err << "tshost: validate: could not run rule '" << result.name
                << "': " << result.detail.substr(kNotRun.size()) << "\n";
    }
    return tally;
}

// Reports `results` on `out`, as JSON or as text; answers the exit status.
int report(const std::string& path, const std::vector<Validate::RuleResult>& results, bool json,
           std::ostream& out, std::ostream& err) {
    const Tally tally = tallyOf(results, err);
    // A rule that fails settles the verdict, whatever could not be run.
    const int status = tally.failed > 0 ? 1 : tally.notRun > 0 ? kCouldNotRun : 0;
    if (json)
        writeJson(path, results, tally, std::nullopt, out);
    else
        writeText(path, results, tally, out);
    out.flush();
    return status;
}

} // namespace

// A const at namespace scope is private to its source file by default; the extern declaration in
// the included header is what lets the rest of the tool link to it.
const char* const kValidateSummary = "check that a plug-in keeps the evidence-collector contract";

int runValidateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ValidateOptions options;
    if (const std::optional<int> status = readOptions(args, options, out, err))
        return *status;
    // The loader takes a bare name as a library to search for; the user means the file here.
    const std::string& plugin = options.plugins.front();
    const std::string path = Support::isBareFileName(plugin) ? "./" + plugin : plugin;

    // An error that stops validate before any rule, said on standard error and, with --json,
    // in the document too.
    const auto cannotCheck = [&](const std::string& message) {
        err << "tshost: " << message << "\n";
        if (options.json) {
            writeJson(path, {}, {}, message, out);
            out.flush();
        }
        return 1;
    };
    if (options.modelFile) {
        if (const std::optional<std::string> why = Support::whyUnreadable(*options.modelFile))
            return cannotCheck("cannot read model file '" + *options.modelFile + "': " + *why);
    }
    if (options.rule)
        return checkOneRule(*options.rule, path, {options.model, options.casesFile}, err);
    if (options.casesFile) {
        if (const std::optional<std::string> why = whyCasesUnreadable(*options.casesFile, err))
            return cannotCheck(*why);
    }
    std::vector<Validate::RuleResult> results;
    try {
        results = checkPlugin(path, options.modelFile, options.casesFile, options.limit);
    } catch (const Support::PluginError& error) {
        return cannotCheck(error.what());
    }
    return report(path, results, options.json, out, err);
}

int validateCommand(const std::vector<std::string>& argv) {
    // Drops the program name and "validate". The minimum keeps the iterator within a shorter
    // vector: with one element it moves by 1, args is empty and the answer is the missing PLUGIN
    // message.
    const auto first = std::next(
        argv.begin(), std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(argv.size()), 2));
    const std::vector<std::string> args(first, argv.end());
    return runValidateCommand(args, std::cout, std::cerr);
}

} // namespace Tshost
