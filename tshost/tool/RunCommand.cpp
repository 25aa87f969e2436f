#include "RunCommand.h"

#include "CaseRun.h"
#include "CommandLine.h"
#include "CommandSupport.h"
#include "PluginLocator.h"
#include "TextTable.h"
#include "ToolError.h"
#include "common/StringFunctions.h"
#include "support/JsonWriter.h"
#include "support/ParseLines.h"
#include "support/ToolVersion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

const char* const Tshost::kRunSummary = "show the evidence a plug-in gives for one case";

namespace {

const char* const kUsage =
    "usage: tshost run MODEL_FILE [NAME=VALUE ...] [--plugin PATH] [--json]\n"
    "\n"
    "Loads the evidence-collector plug-in, gives it ModelNetFile=MODEL_FILE and then each\n"
    "NAME=VALUE in the order given (the first '=' splits; the value may be empty), and prints one\n"
    "row per question: its id, the collector's name, its number of states and its state.\n"
    "\n"
    "  --plugin PATH  the plug-in to load (default: the one installed with tshost)\n"
    "  --json         print one JSON document: parameters, questions, log messages and what\n"
    "                 the plug-in wrote to standard output\n"
    "  --help         show this help\n"
    "\n"
    "Log messages go to standard error; with --json they go into the document.\n";

// The version of the --json document's shape; the README says what a new one may change.
constexpr int kJsonShape = 1;

// Writes the plug-in's own output first and the table after it, both to standard output. The table
// is rendered only once it has its last row, because a column's width depends on its widest cell.
void printTable(const Tshost::CaseOutcome& outcome) {
    using Align = Tshost::TextTable::Align;
    Tshost::TextTable table({{"question", Align::Left},
                             {"collector", Align::Left},
                             {"states", Align::Right},
                             {"state", Align::Right}});
    // states[i] belongs to questions[i], so there must be at least as many states as questions;
    // operator[] does not check the index.
    for (std::size_t i = 0; i < outcome.questions.size(); ++i) {
        const Tshost::Question& question = outcome.questions[i];
        table.addRow({question.id, question.collector, std::to_string(question.stateCount),
                      std::to_string(outcome.states[i])});
    }
    // Each parse line names its mapping file and goes to standard error, apart from the table.
    for (const Tshost::FileLine& line : outcome.fileLines)
        std::fprintf(stderr, "%s:%s\n", line.file.c_str(), line.text.c_str());
    // Written by size and not through a format, so a percent sign or a zero byte in the plug-in's
    // output passes through unchanged.
    std::fwrite(outcome.pluginOutput.data(), 1, outcome.pluginOutput.size(), stdout);
    const std::string text = table.render();
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void writeParametersJson(Tshost::Support::JsonWriter& json,
                         const std::vector<Tshost::CaseArgument>& parameters) {
    json.key("parameters");
    json.beginArray();
    for (const Tshost::CaseArgument& parameter : parameters) {
        json.beginObject();
        json.member("name", Norvik::Text::toUtf8(parameter.name16));
        json.member("value", Norvik::Text::toUtf8(parameter.value16));
        json.member("taken", parameter.taken);
        json.endObject();
    }
    json.endArray();
}

void writeQuestionsJson(Tshost::Support::JsonWriter& json, const Tshost::CaseOutcome& outcome) {
    json.key("questions");
    json.beginArray();
    for (std::size_t i = 0; i < outcome.questions.size(); ++i) {
        json.beginObject();
        json.member("id", outcome.questions[i].id);
        json.member("collector", outcome.questions[i].collector);
        json.member("states", outcome.questions[i].stateCount);
        json.member("state", outcome.states[i]);
        json.endObject();
    }
    json.endArray();
}

// "pluginOutput" has every line the plug-in wrote, "fileOutput" those written while a leaf read
// its mapping file, each with the file.
void writePluginOutputJson(Tshost::Support::JsonWriter& json, const Tshost::CaseOutcome& outcome) {
    json.key("pluginOutput");
    json.beginArray();
    for (const Tshost::FileLine& line : outcome.fileLines)
        json.string(line.text);
    for (const std::string& line : Tshost::Support::splitLines(outcome.pluginOutput))
        json.string(line);
    json.endArray();
    json.key("fileOutput");
    json.beginArray();
    for (const Tshost::FileLine& line : outcome.fileLines) {
        json.beginObject(Tshost::Support::JsonWriter::Layout::OneLine);
        json.member("file", line.file);
        json.member("text", line.text);
        json.endObject();
    }
    json.endArray();
}

void printJson(const Tshost::CaseOutcome& outcome, const std::vector<std::string>& warnings,
               const std::string& modelFile, const std::string& pluginPath,
               const std::vector<Tshost::CaseArgument>& parameters) {
    Tshost::Support::JsonWriter json;
    json.beginDocument(kJsonShape);
    json.member("model", modelFile);
    json.member("modelUsed", Tshost::replacedModel(parameters).value_or(modelFile));
    json.member("plugin", pluginPath);
    writeParametersJson(json, parameters);
    writeQuestionsJson(json, outcome);
    Tshost::writeLogJson(json, outcome.log, Tshost::Support::JsonWriter::Layout::Lines);
    Tshost::writeWarningsJson(json, Tshost::argumentWarnings(parameters, warnings));
    writePluginOutputJson(json, outcome);
    json.endObject();
    std::fwrite(json.text().data(), 1, json.text().size(), stdout);
}

} // namespace

int Tshost::runCommand(const std::vector<std::string>& argv) {
    std::optional<CaseCommand> command = parseCaseCommand(argv, kUsage);
    if (!command)
        return 0;
    // A reference and not a copy, so that whatever caseWarnings and runCase change in the
    // arguments reaches the printing below.
    std::vector<CaseArgument>& parameters = command->arguments;
    std::vector<std::string> warnings = caseWarnings(command->model, parameters);
    const CaseOutcome outcome =
        runCase(command->pluginPath, command->model, parameters, !command->json);
    // These warnings need the outcome, so they can only join the earlier ones after the run.
    for (std::string& warning : stateWarnings(outcome.questions, outcome.states))
        warnings.push_back(std::move(warning));
    if (command->json) {
        printJson(outcome, warnings, command->modelFile, command->pluginPath, parameters);
    } else {
        warnAboutArguments(parameters, warnings);
        printTable(outcome);
    }
    // Output may still sit in stdio's buffer, where a full disk has not shown yet. Flushing here
    // turns such an error into a failure with exit status 1 instead of losing it at process exit.
    if (std::fflush(stdout) != 0)
        throw failure(std::string("cannot write standard output: ") + std::strerror(errno));
    return 0;
}
