/*
 * Reads the command line of a case, runs the case through a plug-in and words the warnings about
 * it. parseCaseCommand yields the model and the NAME=VALUE arguments; runCase hands them to a
 * LoadedTree and gathers questions, states, log and captured output in a CaseOutcome. The argument
 * vector links the two: its `taken` flags start false, are set during the run and are read by
 * argumentWarnings, which therefore belongs after runCase. Warnings travel as strings beginning
 * "warning: " and end up on standard error or, without that prefix, in JSON.
 */
#include "CaseRun.h"

#include "CommandLine.h"
#include "CommandSupport.h"
#include "LoadedTree.h"
#include "PluginLocator.h"
#include "ToolError.h"
#include "check/QuestionFile.h"
#include "common/StringFunctions.h"
#include "explain/CaseWarnings.h"
#include "norvik/host/LogSink.h"
#include "support/NearName.h"
#include "support/ParseLines.h"
#include "support/PluginSession.h"

#include <cstdio>
#include <utility>

std::optional<Tshost::CaseCommand> Tshost::parseCaseCommand(const std::vector<std::string>& argv,
                                                            const char* usage) {
    // Index 2 skips the program and command names. The whole line is parsed here, so an unknown
    // option is a usage error even beside --help.
    const CommandLine line(argv, 2, {{"--plugin", true}, {"--json", false}, {"--help", false}});
    // Answered before the positionals are looked at, so --help works without a MODEL_FILE.
    if (line.has("--help")) {
        std::printf("%s\n%s\n", usage, parametersHelpLine().c_str());
        return std::nullopt;
    }
    const std::vector<Positional>& positionals = line.positionals();
    if (positionals.empty())
        throw usageError("missing MODEL_FILE");
    CaseCommand command;
    command.modelFile = positionals[0].text;
    command.model = argumentText(positionals[0]);
    command.arguments = parseCaseArguments(positionals);
    command.json = line.has("--json");
    // By now every argument has been parsed, so a malformed one is reported as a usage error
    // before the model file is tried.
    requireReadableFile(command.modelFile, "model file");
    command.pluginPath = locatePlugin(line.value("--plugin"));
    return command;
}

std::vector<std::string> Tshost::argumentWarnings(const std::vector<CaseArgument>& arguments,
                                                  const std::vector<std::string>& caseWarnings) {
    std::vector<std::string> warnings;
    if (const std::optional<std::string> used = replacedModel(arguments))
        warnings.push_back(replacedModelWarning(*used));
    warnings.insert(warnings.end(), caseWarnings.begin(), caseWarnings.end());
    // `taken` stays false until a run sets it; before a run, every argument would be reported
    // here.
    for (const CaseArgument& argument : arguments) {
        if (!argument.taken)
            warnings.push_back(untakenParameterWarning(Norvik::Text::toUtf8(argument.name16), ""));
    }
    return warnings;
}

std::string Tshost::untakenParameterWarning(const std::string& name, const std::string& where) {
    return "warning: no collector takes the parameter '" + name + "'" +
           (where.empty() ? "" : " (" + where + ")") +
           Support::didYouMean(name, hostParameterNames());
}

void Tshost::warnAboutArguments(const std::vector<CaseArgument>& arguments,
                                const std::vector<std::string>& caseWarnings) {
    for (const std::string& warning : argumentWarnings(arguments, caseWarnings))
        printMessage(warning);
}

void Tshost::writeWarningsJson(Support::JsonWriter& json,
                               const std::vector<std::string>& warnings) {
    json.key("warnings");
    json.beginArray();
    // Cuts after the first ": ", which ends the prefix, so later colons survive: "warning: Q1: the
    // plug-in ..." becomes "Q1: the plug-in ...". Each text passed in must carry the prefix.
    for (const std::string& warning : warnings)
        json.string(warning.substr(warning.find(": ") + 2));
    json.endArray();
}

void Tshost::writeLogJson(Support::JsonWriter& json, const std::vector<LogMessage>& log,
                          Support::JsonWriter::Layout layout) {
    json.key("log");
    json.beginArray();
    for (const LogMessage& message : log) {
        json.beginObject(layout);
        json.member("level", message.level);
        json.member("levelName", message.levelName);
        json.member("message", message.text);
        json.endObject();
    }
    json.endArray();
}

std::vector<Tshost::CaseArgument>
Tshost::parseCaseArguments(const std::vector<Positional>& positionals) {
    std::vector<CaseArgument> arguments;
    // Positional 0 is the model file, so the parameters start at 1.
    for (std::size_t i = 1; i < positionals.size(); ++i) {
        const Positional& argument = positionals[i];
        const std::string where = "argument " + std::to_string(argument.argumentNumber);
        const std::size_t equals = argument.text.find('=');
        if (equals == std::string::npos)
            throw usageError(where + ": expected NAME=VALUE, not '" + argument.text + "'");
        // Only the name must be non-empty: "EventId=" passes and gives an empty value.
        if (equals == 0)
            throw usageError(where + ": the parameter name before '=' is empty");
        const std::u16string text = argumentText(argument);
        // The split is searched again because offsets differ between encodings: in "é=1" the '='
        // is at byte 2 but at UTF-16 unit 1. Taking the first '=' leaves later ones in the value,
        // so "A=b=c" gives A and "b=c".
        const std::size_t equals16 = text.find(u'=');
        CaseArgument parameter;
        parameter.name16 = text.substr(0, equals16);
        parameter.value16 = text.substr(equals16 + 1);
        arguments.push_back(std::move(parameter));
    }
    return arguments;
}

// Scans to the end instead of stopping at a match, so that of ModelNetFile=a and ModelNetFile=b
// the second is answered. The pointer leads into `arguments` and holds only while that vector is
// neither changed nor destroyed.
const Tshost::CaseArgument* Tshost::modelArgument(const std::vector<CaseArgument>& arguments) {
    const CaseArgument* model = nullptr;
    for (const CaseArgument& argument : arguments) {
        if (argument.name16 == kModelNetFile)
            model = &argument;
    }
    return model;
}

std::optional<std::string> Tshost::replacedModel(const std::vector<CaseArgument>& arguments) {
    if (const CaseArgument* model = modelArgument(arguments))
        return Norvik::Text::toUtf8(model->value16);
    return std::nullopt;
}

std::string Tshost::replacedModelWarning(const std::string& model) {
    return "warning: the parameter 'ModelNetFile' replaces the model: the plug-in reads the "
           "mapping files of '" +
           model + "'";
}

std::u16string Tshost::modelUsed(const std::u16string& model,
                                 const std::vector<CaseArgument>& arguments) {
    const CaseArgument* replacing = modelArgument(arguments);
    return replacing != nullptr ? replacing->value16 : model;
}

std::vector<Tshost::FileLine> Tshost::fileLinesOf(const std::u16string& model,
                                                  const std::vector<Question>& questions) {
    std::vector<FileLine> lines;
    for (const Question& question : questions) {
        if (question.loadOutput.empty())
            continue;
        // Without a mapping file for the question, its id stands in, so each line still has a
        // source to be shown under.
        std::string file = Check::mappingFileOfQuestion(model, question.id);
        if (file.empty())
            file = question.id;
        for (std::string& line : Support::splitLines(question.loadOutput))
            lines.push_back({file, std::move(line)});
    }
    return lines;
}

// Checks the files of modelUsed, not of `model`: when a ModelNetFile argument replaces the model,
// the files of the one given are not those the plug-in reads.
std::vector<std::string> Tshost::caseWarnings(const std::u16string& model,
                                              const std::vector<CaseArgument>& arguments) {
    std::vector<std::string> warnings = Explain::modelFileWarnings(modelUsed(model, arguments));
    for (const CaseArgument& argument : arguments) {
        std::string warning = Explain::eventDataWarning(argument.name16, argument.value16);
        if (!warning.empty())
            warnings.push_back(std::move(warning));
    }
    return warnings;
}

std::vector<std::string> Tshost::stateWarnings(const std::vector<Question>& questions,
                                               const std::vector<std::int32_t>& states) {
    std::vector<std::string> warnings;
    // Question and state are paired by index, so both lists must come from the same load; the loop
    // stops at the end of the shorter one.
    for (std::size_t i = 0; i < questions.size() && i < states.size(); ++i) {
        const Question& question = questions[i];
        // Valid states run from 0 to stateCount - 1: with 3 states, 2 passes, while 3 and -1 are
        // reported with "its 3 states are 0 to 2".
        if (states[i] >= 0 && states[i] < question.stateCount)
            continue;
        const std::string range = question.stateCount == 1
                                      ? "its 1 state is 0"
                                      : "its " + std::to_string(question.stateCount) +
                                            " states are 0 to " +
                                            std::to_string(question.stateCount - 1);
        warnings.push_back("warning: " + question.id + ": the plug-in answers state " +
                           std::to_string(states[i]) + ", which the question does not have (" +
                           range + ")");
    }
    return warnings;
}

Tshost::CaseOutcome Tshost::runCase(const std::string& pluginPath, const std::u16string& model,
                                    std::vector<CaseArgument>& arguments, bool echoLog) {
    // Declared before `loaded` because the sink holds a reference to it: locals are destroyed in
    // reverse order, so `outcome` is still there for messages logged while `loaded` is torn down.
    CaseOutcome outcome;
    Support::PluginSession::Setup setup;
    // The sink runs inside the plug-in's call: nothing may leave it.
    setup.sink = [&outcome, echoLog](Troubleshooter::LogLevel level,
                                     const std::u16string& message) noexcept {
        // The lambda is noexcept, so an escaping exception would terminate the tool. A failure
        // while formatting, converting or storing costs this one message instead, and the run goes
        // on.
        try {
            if (echoLog)
                std::fprintf(stderr, "%s\n", Norvik::Host::formatLogLine(level, message).c_str());
            outcome.log.push_back({static_cast<int>(level), Norvik::Host::logLevelName(level),
                                   Norvik::Text::toUtf8(message)});
        } catch (...) {
        }
    };
    setup.capture = Support::StdoutRedirect::Target::Text;
    LoadedTree loaded(pluginPath, std::move(setup), model, arguments);
    outcome.questions = loaded.questions();
    // The states are asked of the leaves themselves, so this comes before end(), which hands over
    // the captured output; whatever the plug-in prints while answering can then still be part of
    // it.
    loaded.tree().states(outcome.states);
    outcome.pluginOutput = loaded.end();
    outcome.fileLines = loaded.fileLines();
    return outcome;
}
