#pragma once

#include "CollectorTree.h"
#include "CommandLine.h"
#include "support/JsonWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tshost {

/// One NAME=VALUE of a case given on the command line, in the plug-in's UTF-16: the argument was
/// valid UTF-8, so its UTF-8 form is that text again.
struct CaseArgument {
    std::u16string name16;
    std::u16string value16;
    bool taken = false; ///< whether a collector took it
};

/// One message the plug-in wrote to the host log.
struct LogMessage {
    int level;
    const char* levelName; ///< what the level means: "error", "warning", "log"
    std::string text;      ///< UTF-8
};

/// One line the plug-in wrote while a leaf read its mapping file.
struct FileLine {
    std::string file; ///< the mapping file, UTF-8; the question id when no file answers it
    std::string text;
};

/// What the plug-in answered for one case.
struct CaseOutcome {
    std::vector<Question> questions;
    std::vector<FileLine> fileLines; ///< in the questions' order
    std::vector<std::int32_t> states;
    std::vector<LogMessage> log;
    std::string pluginOutput; ///< what else the plug-in wrote to standard output
};

/// A command that runs one case: MODEL_FILE [NAME=VALUE ...] [--plugin PATH] [--json].
struct CaseCommand {
    std::string modelFile; ///< UTF-8, as given
    std::u16string model;
    std::vector<CaseArgument> arguments;
    bool json = false;
    std::string pluginPath;
};

/// Reads such a command line. With --help prints `usage` and the parameters' line, and answers
/// nothing; throws a usage
/// error when the model is missing or an argument is not NAME=VALUE, and a failure when the model
/// file cannot be read or the plug-in cannot be found.
std::optional<CaseCommand> parseCaseCommand(const std::vector<std::string>& argv,
                                            const char* usage);

/// The warnings of a case that has run, each beginning "warning: ": a ModelNetFile among
/// `arguments` that replaces the model, then `caseWarnings`, then each parameter that no collector
/// took. Text and JSON both report these.
std::vector<std::string> argumentWarnings(const std::vector<CaseArgument>& arguments,
                                          const std::vector<std::string>& caseWarnings);

/// "warning: no collector takes the parameter 'NAME'", with " (WHERE)" when `where` is not
/// empty, and the parameter of the plug-in's that NAME nearly is ("ProductClas': did you mean
/// ProductClass?").
std::string untakenParameterWarning(const std::string& name, const std::string& where);

/// Writes `argumentWarnings` on standard error, one line each.
void warnAboutArguments(const std::vector<CaseArgument>& arguments,
                        const std::vector<std::string>& caseWarnings = {});

/// Writes the member "warnings": the texts of `warnings` without their "warning: " prefix.
void writeWarningsJson(Support::JsonWriter& json, const std::vector<std::string>& warnings);

/// Writes the member "log": an array with one object {level, levelName, message} per message.
void writeLogJson(Support::JsonWriter& json, const std::vector<LogMessage>& log,
                  Support::JsonWriter::Layout layout);

/// The NAME=VALUE arguments after the first positional (the model file); throws a usage error
/// naming the argument that is not one.
std::vector<CaseArgument> parseCaseArguments(const std::vector<Positional>& positionals);

/// The argument that puts its model in place of the one given: the last ModelNetFile among
/// `arguments`, as the plug-in takes the last value given (it reads that model's mapping files);
/// null when there is none.
const CaseArgument* modelArgument(const std::vector<CaseArgument>& arguments);

/// The value of `modelArgument`, UTF-8; nothing when there is none.
std::optional<std::string> replacedModel(const std::vector<CaseArgument>& arguments);

/// The warning that `replacedModel` calls for in text mode.
std::string replacedModelWarning(const std::string& model);

/// The model whose mapping files the plug-in reads: the value of `modelArgument`, else `model`.
std::u16string modelUsed(const std::u16string& model, const std::vector<CaseArgument>& arguments);

/// The lines each leaf of `questions` wrote while reading its mapping file, each named by the
/// file of `model` that answers its question.
std::vector<FileLine> fileLinesOf(const std::u16string& model,
                                  const std::vector<Question>& questions);

/// Warnings about the case before it is run: mapping files of the model used that are there but
/// cannot be read, an EventData whose code has no comma after it.
std::vector<std::string> caseWarnings(const std::u16string& model,
                                      const std::vector<CaseArgument>& arguments);

/// One warning, beginning "warning: ", for each state in `states` that its question in
/// `questions` does not have: below 0, or at or above its state count. A host takes such a state
/// for none of the question's states.
std::vector<std::string> stateWarnings(const std::vector<Question>& questions,
                                       const std::vector<std::int32_t>& states);

/// Loads the plug-in at `pluginPath`, gives it ModelNetFile=`model` and then `arguments` (whose
/// `taken` it sets), and asks every question. What the plug-in writes to standard output while
/// it is loaded, used and unloaded is captured, so that the tool's own output stays whole;
/// log messages are kept and, with `echoLog`, written to standard error as they come.
CaseOutcome runCase(const std::string& pluginPath, const std::u16string& model,
                    std::vector<CaseArgument>& arguments, bool echoLog);

} // namespace Tshost
