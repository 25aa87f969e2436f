#include "RunCommand.h"

#include "CollectorTree.h"
#include "CommandLine.h"
#include "CommandSupport.h"
#include "PluginLocator.h"
#include "ScopedLogSink.h"
#include "TextTable.h"
#include "ToolError.h"
#include "common/StringFunctions.h"
#include "host/LogSink.h"
#include "host/XercesSession.h"
#include "support/JsonWriter.h"
#include "support/ParseLines.h"
#include "support/PluginLibrary.h"
#include "support/StdoutRedirect.h"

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

struct Parameter {
    std::string name; ///< UTF-8, as given
    std::string value;
    std::u16string name16;
    std::u16string value16;
    bool taken = false;
};

struct LogMessage {
    int level;
    std::string text; ///< UTF-8
};

struct Outcome {
    std::vector<Tshost::Question> questions;
    std::vector<std::int32_t> states;
    std::vector<LogMessage> log;
    std::string pluginOutput; ///< what the plug-in wrote to standard output
};

std::vector<Parameter> parseParameters(const std::vector<Tshost::Positional>& positionals) {
    std::vector<Parameter> parameters;
    for (std::size_t i = 1; i < positionals.size(); ++i) {
        const Tshost::Positional& argument = positionals[i];
        const std::string where = "argument " + std::to_string(argument.argumentNumber);
        const std::size_t equals = argument.text.find('=');
        if (equals == std::string::npos)
            throw Tshost::usageError(where + ": expected NAME=VALUE, not '" + argument.text + "'");
        if (equals == 0)
            throw Tshost::usageError(where + ": the parameter name before '=' is empty");
        Parameter parameter;
        parameter.name = argument.text.substr(0, equals);
        parameter.value = argument.text.substr(equals + 1);
        const std::u16string text = Tshost::argumentText(argument);
        const std::size_t equals16 = text.find(u'=');
        parameter.name16 = text.substr(0, equals16);
        parameter.value16 = text.substr(equals16 + 1);
        parameters.push_back(std::move(parameter));
    }
    return parameters;
}

// Everything the plug-in writes to standard output while it is loaded, used and unloaded goes to
// a temporary file, so that the tool's own output stays whole whatever the mode.
Outcome evaluate(const std::string& pluginPath, const std::u16string& model,
                 std::vector<Parameter>& parameters, bool echoLog) {
    Outcome outcome;
    // The sink runs inside the plug-in's call: nothing may leave it.
    const Tshost::ScopedLogSink sink([&outcome, echoLog](Troubleshooter::LogLevel level,
                                                         const std::u16string& message) noexcept {
        try {
            if (echoLog)
                std::fprintf(stderr, "%s\n", Tshost::formatLogLine(level, message).c_str());
            outcome.log.push_back({static_cast<int>(level), Norvik::Text::toUtf8(message)});
        } catch (...) {
        }
    });
    Tshost::Support::StdoutRedirect capture;
    {
        const Tshost::XercesSession xerces;
        const Tshost::Support::PluginLibrary plugin(pluginPath);
        const Tshost::Support::Collector root = plugin.create();
        Tshost::CollectorTree tree(*root);
        tree.setParameter(Tshost::kModelNetFile, model);
        for (Parameter& parameter : parameters)
            parameter.taken = tree.setParameter(parameter.name16, parameter.value16);
        outcome.questions = tree.load();
        tree.states(outcome.states);
    }
    outcome.pluginOutput = capture.stop();
    return outcome;
}

void printTable(const Outcome& outcome) {
    using Align = Tshost::TextTable::Align;
    Tshost::TextTable table({{"question", Align::Left},
                             {"collector", Align::Left},
                             {"states", Align::Right},
                             {"state", Align::Right}});
    for (std::size_t i = 0; i < outcome.questions.size(); ++i) {
        const Tshost::Question& question = outcome.questions[i];
        table.addRow({question.id, question.collector, std::to_string(question.stateCount),
                      std::to_string(outcome.states[i])});
    }
    std::fwrite(outcome.pluginOutput.data(), 1, outcome.pluginOutput.size(), stdout);
    const std::string text = table.render();
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void printJson(const Outcome& outcome, const std::string& modelFile, const std::string& pluginPath,
               const std::vector<Parameter>& parameters) {
    Tshost::Support::JsonWriter json;
    json.beginObject();
    json.key("model");
    json.string(modelFile);
    json.key("plugin");
    json.string(pluginPath);
    json.key("parameters");
    json.beginArray();
    for (const Parameter& parameter : parameters) {
        json.beginObject();
        json.key("name");
        json.string(parameter.name);
        json.key("value");
        json.string(parameter.value);
        json.key("taken");
        json.boolean(parameter.taken);
        json.endObject();
    }
    json.endArray();
    json.key("questions");
    json.beginArray();
    for (std::size_t i = 0; i < outcome.questions.size(); ++i) {
        json.beginObject();
        json.key("id");
        json.string(outcome.questions[i].id);
        json.key("collector");
        json.string(outcome.questions[i].collector);
        json.key("states");
        json.number(outcome.questions[i].stateCount);
        json.key("state");
        json.number(outcome.states[i]);
        json.endObject();
    }
    json.endArray();
    json.key("log");
    json.beginArray();
    for (const LogMessage& message : outcome.log) {
        json.beginObject();
        json.key("level");
        json.number(message.level);
        json.key("message");
        json.string(message.text);
        json.endObject();
    }
    json.endArray();
    json.key("pluginOutput");
    json.beginArray();
    for (const std::string& line : Tshost::Support::splitLines(outcome.pluginOutput))
        json.string(line);
    json.endArray();
    json.endObject();
    std::fwrite(json.text().data(), 1, json.text().size(), stdout);
}

} // namespace

int Tshost::runCommand(const std::vector<std::string>& argv) {
    const CommandLine line(argv, 2, {{"--plugin", true}, {"--json", false}, {"--help", false}});
    if (line.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const std::vector<Positional>& positionals = line.positionals();
    if (positionals.empty())
        throw usageError("missing MODEL_FILE");
    const std::string& modelFile = positionals[0].text;
    const std::u16string model = argumentText(positionals[0]);
    std::vector<Parameter> parameters = parseParameters(positionals);
    const bool json = line.has("--json");
    requireReadableFile(modelFile, "model file");
    const std::string pluginPath = locatePlugin(line.value("--plugin"));

    const Outcome outcome = evaluate(pluginPath, model, parameters, !json);
    if (json) {
        printJson(outcome, modelFile, pluginPath, parameters);
    } else {
        for (const Parameter& parameter : parameters) {
            if (!parameter.taken)
                printMessage("warning: no collector takes the parameter '" + parameter.name + "'");
        }
        printTable(outcome);
    }
    if (std::fflush(stdout) != 0)
        throw failure(std::string("cannot write standard output: ") + std::strerror(errno));
    return 0;
}
