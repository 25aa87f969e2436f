/*
 * Runs one case through the plug-in while a separate reading of the mapping files works out the
 * same answers, then checks the two against each other and prints both. explainCommand gathers the
 * case's arguments and warnings, hands the run to explainCase as a callback, and passes the
 * outcome and the explanations to compare. The disagreements found go into the output and set the
 * exit status. printText and printJson show the result in two forms; both go by the plug-in's list
 * of questions and match explanations by id, so an explanation with an id the plug-in did not ask
 * is not shown.
 */
#include "ExplainCommand.h"

#include "CaseRun.h"
#include "CommandLine.h"
#include "CommandSupport.h"
#include "PluginLocator.h"
#include "ToolError.h"
#include "explain/CaseExplainer.h"
#include "norvik/host/XercesSession.h"
#include "support/JsonWriter.h"
#include "support/ParseLines.h"
#include "support/ToolVersion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

const char* const Tshost::kExplainSummary = "say why one case gets the states it gets";

namespace {

using Tshost::Explain::EntryReference;
using Tshost::Explain::QuestionExplanation;

const char* const kUsage =
    "usage: tshost explain MODEL_FILE [NAME=VALUE ...] [--plugin PATH] [--json]\n"
    "\n"
    "Runs one case through the plug-in, as 'tshost run' does, and says for each question why it\n"
    "got its state: the key looked up (the numbers as the plug-in reads them, the code cut out\n"
    "of EventData), the entry that answered as FILE:LINE with the answer-0 entries passed on the\n"
    "way, or, when nothing answered, why: no such key, the keys near it, no usable EC= code, a\n"
    "mapping file that is missing, unreadable or cut short, and the entries meant for the key\n"
    "that the plug-in does not take (misplaced, misspelt, shadowed), each with its line. The\n"
    "files are read once each, as 'tshost check' reads them. Exit status 1 when that reading and\n"
    "the plug-in's answer disagree.\n"
    "\n"
    "  --plugin PATH  the plug-in to load (default: the one installed with tshost)\n"
    "  --json         print one JSON document\n"
    "  --help         show this help\n"
    "\n"
    "Log messages go to standard error; with --json they go into the document.\n";

// The version of the --json document's shape; the README says what a new one may change.
constexpr int kJsonShape = 1;

// A disagreement between the explanation and the plug-in, in the checker's words.
struct Disagreement {
    std::string question;
    std::string message;
};

// Walks the plug-in's questions, with outcome.states parallel to outcome.questions, and reports at
// most one disagreement per question. An explanation for a question that the plug-in did not ask
// goes unreported. If several explanations share an id, the last one counts.
std::vector<Disagreement> compare(const Tshost::CaseOutcome& outcome,
                                  const std::vector<QuestionExplanation>& explained) {
    std::vector<Disagreement> found;
    for (std::size_t i = 0; i < outcome.questions.size(); ++i) {
        const Tshost::Question& question = outcome.questions[i];
        const QuestionExplanation* match = nullptr;
        for (const QuestionExplanation& candidate : explained) {
            if (candidate.question == question.id)
                match = &candidate;
        }
        if (match == nullptr) {
            found.push_back({question.id, "the plug-in asks " + question.id +
                                              ", which no mapping file answers: it is not "
                                              "explained"});
            continue;
        }
        // The number of states must agree as well as the state: state 2 of 4 against a reading of
        // 2 of 3 is a disagreement, although both say 2.
        if (match->state != outcome.states[i] || match->stateCount != question.stateCount)
            found.push_back(
                {question.id,
                 "the plug-in answered state " + std::to_string(outcome.states[i]) + " of " +
                     std::to_string(question.stateCount) + ", the reading of " + match->file +
                     " gives " + std::to_string(match->state) + " of " +
                     std::to_string(match->stateCount) + ": the explanation may be wrong"});
    }
    return found;
}

std::string where(const EntryReference& entry) {
    return entry.file + (entry.line != 0 ? ":" + std::to_string(entry.line) : "");
}

// The shared text form of an entry, used for the answering, the passed and the near entries alike;
// the text in differs, when there is any, follows in brackets.
std::string entryText(const EntryReference& entry) {
    std::string text = where(entry) + ": " + entry.key + " state " + std::to_string(entry.state);
    if (!entry.differs.empty())
        text += " (" + entry.differs + ")";
    return text;
}

// Joins the key's parts with commas, in their stored order, and adds how a part was read only
// where that tells the reader something new.
std::string keyText(const QuestionExplanation& question) {
    std::string text;
    for (const Tshost::Explain::KeyPart& part : question.key) {
        if (!text.empty())
            text += ", ";
        text += part.parameter + (part.given ? " \"" + part.value + "\"" : " not given");
        // The number is shown when its decimal form is not the text given: "007" gives "007" read
        // as 7, while "7" gets no addition. A parameter that was not given, with an empty value
        // and the number 0, comes out as "not given read as 0".
        if (part.number && part.value != std::to_string(*part.number))
            text += " read as " + std::to_string(*part.number);
        if (part.code)
            text += " read as code \"" + part.code->code + "\"";
    }
    return text;
}

// Builds the whole report in one string, question by question in the plug-in's order. A question
// without an explanation gets its state line alone; the reason for the gap comes from compare,
// whose message explainCommand prints afterwards.
void printText(const Tshost::CaseOutcome& outcome,
               const std::vector<QuestionExplanation>& explained) {
    std::string text;
    for (std::size_t i = 0; i < outcome.questions.size(); ++i) {
        const Tshost::Question& asked = outcome.questions[i];
        text += asked.id + "  state " + std::to_string(outcome.states[i]) + " of " +
                std::to_string(asked.stateCount) + (asked.stateCount == 1 ? " state" : " states") +
                " (" + asked.collector + ")\n";
        for (const QuestionExplanation& question : explained) {
            if (question.question != asked.id)
                continue;
            text += "  key: " + keyText(question) + " -> " + question.lookedUp + "\n";
            for (const EntryReference& zero : question.passedAnswerZero)
                text += "  passed: " + entryText(zero) + " (answer 0: a warning in the host log)\n";
            // The note about answer 0 goes on the answer's line only when no entry was passed. If
            // there were passed entries, their own lines above already carry it.
            if (question.answer)
                text += "  answered by: " + entryText(*question.answer) +
                        (question.answer->state == 0 && question.passedAnswerZero.empty()
                             ? " (answer 0: a warning in the host log)\n"
                             : "\n");
            for (const Tshost::Explain::Reason& reason : question.reasons)
                text += "  why: " + reason.message + "\n";
            for (const EntryReference& near : question.nearKeys)
                text += "  near: " + entryText(near) + "\n";
            // The plug-in prints them all alike, as errors; the parser's level tells them apart.
            for (const Tshost::Explain::ParserMessage& line : question.parseLines)
                text += "  parse line: " + line.at + ": " + line.level + ": " + line.message + "\n";
        }
    }
    // Written by length, so a zero byte inside a value or message does not cut the report short.
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Unlike where, this writes the line even when it is 0, so a consumer of the document has to treat
// 0 as no line. The member differs is left out when empty.
void writeEntry(Tshost::Support::JsonWriter& json, const EntryReference& entry) {
    json.beginObject(Tshost::Support::JsonWriter::Layout::OneLine);
    json.member("file", entry.file);
    json.member("line", entry.line);
    json.member("key", entry.key);
    json.member("state", entry.state);
    if (!entry.differs.empty())
        json.member("differs", entry.differs);
    json.endObject();
}

// The member `name`: an array of `entries`.
void writeEntries(Tshost::Support::JsonWriter& json, std::string_view name,
                  const std::vector<EntryReference>& entries) {
    json.key(name);
    json.beginArray();
    for (const EntryReference& entry : entries)
        writeEntry(json, entry);
    json.endArray();
}

// One parameter of the key looked up, with how the plug-in read it: as a number, or the code
// cut out of EventData.
void writeKeyPart(Tshost::Support::JsonWriter& json, const Tshost::Explain::KeyPart& part) {
    json.beginObject(Tshost::Support::JsonWriter::Layout::OneLine);
    json.member("parameter", part.parameter);
    // A consumer needs this flag to tell a parameter that was not given from one given with an
    // empty value, because the value is written in both cases.
    json.member("given", part.given);
    json.member("value", part.value);
    // Written whenever there is a number, even if it equals the value; keyText leaves it out in
    // that case.
    if (part.number) {
        json.key("readAs");
        json.beginObject();
        json.member("number", *part.number);
        json.endObject();
    }
    if (part.code) {
        json.key("readAs");
        json.beginObject();
        json.member("code", part.code->code);
        json.member("marker", part.code->marker);
        json.member("comma", part.code->comma);
        json.endObject();
    }
    json.endObject();
}

void writeReason(Tshost::Support::JsonWriter& json, const Tshost::Explain::Reason& reason) {
    json.beginObject(Tshost::Support::JsonWriter::Layout::OneLine);
    json.member("kind", reason.kind);
    json.member("line", reason.line);
    json.member("message", reason.message);
    json.endObject();
}

void writeParseLine(Tshost::Support::JsonWriter& json, const Tshost::Explain::ParserMessage& line) {
    json.beginObject(Tshost::Support::JsonWriter::Layout::OneLine);
    json.member("at", line.at);
    json.member("level", line.level);
    json.member("message", line.message);
    json.endObject();
}

// The question as the plug-in asked it, with `state`, its answer; then, when the mapping files
// explain it, the explanation.
void writeQuestion(Tshost::Support::JsonWriter& json, const Tshost::Question& asked,
                   std::int32_t state, const QuestionExplanation* question) {
    json.beginObject();
    json.member("id", asked.id);
    json.member("collector", asked.collector);
    json.member("states", asked.stateCount);
    json.member("state", state);
    // Ends the object early for a question that has no explanation, so it holds only the four
    // members above. A consumer can tell this case by the missing "file". The object must be
    // closed before returning, or the questions that follow would be nested in it.
    if (question == nullptr) {
        json.endObject();
        return;
    }
    json.member("file", question->file);
    json.member("lookedUp", question->lookedUp);
    json.key("key");
    json.beginArray();
    for (const Tshost::Explain::KeyPart& part : question->key)
        writeKeyPart(json, part);
    json.endArray();
    // The member "answer" is left out when nothing answered, whereas the arrays below are written
    // even when empty. The reasons then tell why there was no answer.
    if (question->answer) {
        json.key("answer");
        writeEntry(json, *question->answer);
    }
    writeEntries(json, "passedAnswerZero", question->passedAnswerZero);
    json.key("reasons");
    json.beginArray();
    for (const Tshost::Explain::Reason& reason : question->reasons)
        writeReason(json, reason);
    json.endArray();
    writeEntries(json, "nearKeys", question->nearKeys);
    json.key("parseLines");
    json.beginArray();
    for (const Tshost::Explain::ParserMessage& line : question->parseLines)
        writeParseLine(json, line);
    json.endArray();
    json.endObject();
}

// Writes the run, the explanation and the messages as one document. The disagreements that text
// mode prints as error messages become the "errors" array, which is present but empty when the two
// sides agree.
void printJson(const Tshost::CaseOutcome& outcome,
               const std::vector<QuestionExplanation>& explained,
               const std::vector<Disagreement>& disagreements, const std::string& modelFile,
               const std::string& pluginPath, const std::vector<Tshost::CaseArgument>& arguments,
               const std::vector<std::string>& warnings) {
    Tshost::Support::JsonWriter json;
    json.beginDocument(kJsonShape);
    json.member("model", modelFile);
    // Differs from "model" when an argument of the case replaces the model; without such an
    // argument both members hold the file from the command line.
    json.member("modelUsed", Tshost::replacedModel(arguments).value_or(modelFile));
    json.member("plugin", pluginPath);
    json.key("questions");
    json.beginArray();
    for (std::size_t i = 0; i < outcome.questions.size(); ++i) {
        // Picks the last explanation with the question's id, as compare does. Keep the two the
        // same, so that an entry in "errors" speaks of the explanation shown here.
        const QuestionExplanation* match = nullptr;
        for (const QuestionExplanation& question : explained) {
            if (question.question == outcome.questions[i].id)
                match = &question;
        }
        writeQuestion(json, outcome.questions[i], outcome.states[i], match);
    }
    json.endArray();
    json.key("errors");
    json.beginArray();
    for (const Disagreement& disagreement : disagreements) {
        json.beginObject(Tshost::Support::JsonWriter::Layout::OneLine);
        json.member("question", disagreement.question);
        json.member("message", disagreement.message);
        json.endObject();
    }
    json.endArray();
    Tshost::writeLogJson(json, outcome.log, Tshost::Support::JsonWriter::Layout::OneLine);
    Tshost::writeWarningsJson(json, warnings);
    json.key("pluginOutput");
    json.beginArray();
    // The plug-in's file lines come first, each as "FILE:TEXT", then its captured output line by
    // line. Text mode keeps the same order on standard error.
    for (const Tshost::FileLine& line : outcome.fileLines)
        json.string(line.file + ":" + line.text);
    for (const std::string& line : Tshost::Support::splitLines(outcome.pluginOutput))
        json.string(line);
    json.endArray();
    json.endObject();
    std::fwrite(json.text().data(), 1, json.text().size(), stdout);
}

} // namespace

int Tshost::explainCommand(const std::vector<std::string>& argv) {
    // An empty result means there is no case to run, and the command ends with success before any
    // plug-in is loaded.
    std::optional<CaseCommand> command = parseCaseCommand(argv, kUsage);
    if (!command)
        return 0;
    const std::u16string& model = command->model;
    std::vector<CaseArgument>& arguments = command->arguments;
    std::vector<std::string> warnings = caseWarnings(model, arguments);
    std::vector<Explain::CaseParameter> parameters;
    for (const CaseArgument& argument : arguments)
        parameters.push_back({argument.name16, argument.value16});
    // Declared outside the block below because the comparison, the warnings and the printing use
    // both after the Xerces session has ended.
    CaseOutcome outcome;
    std::vector<QuestionExplanation> explained;
    {
        // Initialised for the accounts' parses, which run while the plug-in runs the case.
        const Norvik::Host::XercesSession xerces;
        // The callback fills outcome by reference while explainCase is working, so outcome holds
        // nothing until that call returns, and nothing may read it earlier. The last argument of
        // runCase is true in text mode only; the text branch further down prints no outcome.log of
        // its own, while printJson writes it into the document.
        explained = Explain::explainCase(modelUsed(model, arguments), parameters, [&] {
            outcome = runCase(command->pluginPath, model, arguments, !command->json);
        });
    }
    // These warnings depend on the states answered, so they can only be worked out after the run.
    // They are appended behind the case warnings and moved out of the temporary list.
    for (std::string& warning : stateWarnings(outcome.questions, outcome.states))
        warnings.push_back(std::move(warning));
    // Worked out once for both output forms, since the exit status at the end rests on the same
    // list.
    const std::vector<Disagreement> disagreements = compare(outcome, explained);
    if (command->json) {
        printJson(outcome, explained, disagreements, command->modelFile, command->pluginPath,
                  arguments, argumentWarnings(arguments, warnings));
    } else {
        // The plug-in's own lines go to standard error, ahead of the warnings, so that standard
        // output holds nothing but the explanation and can be piped or saved.
        for (const FileLine& fileLine : outcome.fileLines)
            std::fprintf(stderr, "%s:%s\n", fileLine.file.c_str(), fileLine.text.c_str());
        std::fwrite(outcome.pluginOutput.data(), 1, outcome.pluginOutput.size(), stderr);
        warnAboutArguments(arguments, warnings);
        printText(outcome, explained);
        for (const Disagreement& disagreement : disagreements)
            printMessage("error: " + disagreement.question + ": " + disagreement.message);
    }
    // Buffered output may meet a full disk or a closed pipe only when it is flushed. Without this
    // check such a loss could still end with exit status 0.
    if (std::fflush(stdout) != 0)
        throw failure(std::string("cannot write standard output: ") + std::strerror(errno));
    // A case that nothing answered still exits with 0 if the reading of the mapping files came to
    // the same state; a single disagreement makes it 1.
    return disagreements.empty() ? 0 : 1;
}
