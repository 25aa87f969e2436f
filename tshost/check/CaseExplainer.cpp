#include "CaseExplainer.h"

#include "CheckText.h"
#include "MappingCheck.h"
#include "MappingRules.h"
#include "MappingScan.h"
#include "common/StringFunctions.h"
#include "mapping/EventDataCode.h"
#include "mapping/MappingKindTraits.h"
#include "mapping/ModelFiles.h"
#include "norvik/plugin/HostParameters.h"
#include "support/StdoutRedirect.h"
#include "xml/ReadOnlyFile.h"
#include "xml/XmlFileBytes.h"
#include "xml/XmlParseFailure.h"

#include <system_error>

using Norvik::Mapping::MappingKind;
using Norvik::Mapping::MappingKindTraits;

namespace Tshost::Check {
namespace {

// Near keys beyond this many are not listed: they are meant as a hint, not a second table.
constexpr std::size_t kNearKeyLimit = 8;
constexpr std::u16string_view kMarker = u"EC=";

// The value the leaves hold for a parameter: the last one given.
std::optional<std::u16string> lastValue(const std::vector<CaseParameter>& parameters,
                                        std::u16string_view name) {
    std::optional<std::u16string> value;
    for (const CaseParameter& parameter : parameters) {
        if (parameter.name == name)
            value = parameter.value;
    }
    return value;
}

std::u16string parameterName(const MappingRules& rules, std::size_t attribute) {
    return std::u16string(rules.attributes[attribute].parameter);
}

KeyPart textPart(const MappingRules& rules, std::size_t attribute,
                 const std::optional<std::u16string>& value) {
    KeyPart part;
    part.parameter = Norvik::Text::toUtf8(rules.attributes[attribute].parameter);
    part.given = value.has_value();
    part.value = Norvik::Text::toUtf8(value.value_or(u""));
    return part;
}

KeyPart numberPart(const MappingRules& rules, std::size_t attribute,
                   const std::optional<std::u16string>& value, std::int32_t number) {
    KeyPart part = textPart(rules, attribute, value);
    if (part.value != std::to_string(number))
        part.readAs = std::to_string(number);
    return part;
}

std::u16string nearForm(std::u16string_view text) {
    return foldAsciiCase(Norvik::Text::trimWhiteSpace(text));
}

// How `entry` differs from `given` when their near forms are equal and they are not.
std::string howDiffers(std::u16string_view entry, std::u16string_view given) {
    const bool sameTrimmed =
        Norvik::Text::trimWhiteSpace(entry) == Norvik::Text::trimWhiteSpace(given);
    if (sameTrimmed)
        return "differs only in surrounding white space";
    if (entry.size() == given.size() && foldAsciiCase(entry) == foldAsciiCase(given))
        return "differs only in case";
    return "differs in case and surrounding white space";
}

// The file as read: the plug-in's table and the checker's pass for the entries' positions.
struct FileReading {
    std::string display;
    std::string status;
    std::vector<Reason> problems;
    std::vector<ParserMessage> parseLines;
    /// The parser gave up, or cannot read the file's encoding here, which one of the problems
    /// says.
    bool noDocument = false;
    ScanResult scan;
};

FileReading readFile(MappingKind kind, const std::u16string& fileName) {
    FileReading reading;
    reading.display = Norvik::Text::toUtf8(fileName);
    std::vector<Finding> findings;
    const FileSummary summary = checkMappingFile(kind, fileName, findings);
    reading.status = summary.status;
    for (const Finding& finding : findings) {
        if (finding.parserLevel != ParserLevel::None)
            reading.parseLines.push_back({finding.file + ":" + std::to_string(finding.line) + ":" +
                                              std::to_string(finding.column),
                                          parserLevelName(finding.parserLevel), finding.message});
        std::string kindName;
        if (finding.kind == "file-missing" || finding.kind == "file-unreadable" ||
            finding.kind == "encoding-unavailable")
            kindName = finding.kind;
        else if (finding.kind == "content-stops-early" || finding.kind == "parser-failure")
            kindName = "file-cut-short";
        else
            continue;
        reading.noDocument = reading.noDocument || finding.kind == "parser-failure" ||
                             finding.kind == "encoding-unavailable";
        std::string where = finding.file;
        if (finding.line != 0)
            where += ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column);
        reading.problems.push_back({kindName, where + ": " + finding.message});
    }
    if (reading.status != "read")
        return reading;
    Norvik::Xml::ReadOnlyFile file;
    if (!file.open(fileName))
        return reading;
    try {
        Norvik::Xml::XmlFileBytes bytes = Norvik::Xml::XmlFileBytes::read(file);
        reading.scan = scanMappingFile(kind, bytes);
    } catch (const std::system_error&) {
        // The check above said why the file cannot be read; positions are then unknown.
    }
    return reading;
}

template <class Traits> typename Traits::Table readTable(const std::u16string& fileName) {
    // The plug-in's reader prints its parse lines; the check's findings already hold them, and
    // the reason when the parser gives up.
    Support::StdoutRedirect capture;
    typename Traits::Table table;
    try {
        table = Traits::read(fileName);
    } catch (const Norvik::Xml::XmlParseFailure&) {
    }
    capture.stop();
    return table;
}

template <class Entry>
EntryReference referenceTo(const MappingRules& rules, const FileReading& reading,
                           const Entry& entry, std::u16string_view text, std::int32_t number) {
    EntryReference reference;
    reference.file = reading.display;
    if (entry.filePosition < reading.scan.entries.size())
        reference.line = reading.scan.entries[entry.filePosition].position.line;
    reference.key = keyText(rules, text, number);
    reference.state = entry.value;
    return reference;
}

void explain(MappingKindTraits<MappingKind::Product> traits, const FileReading& reading,
             const std::u16string& fileName, const std::vector<CaseParameter>& parameters,
             QuestionExplanation& out) {
    const MappingRules& rules = rulesOf(traits.kKind);
    const std::optional<std::u16string> given = lastValue(parameters, parameterName(rules, 0));
    const std::u16string productClass = given.value_or(u"");
    out.key.push_back(textPart(rules, 0, given));
    out.lookedUp = keyText(rules, productClass, 0);
    const auto table = readTable<decltype(traits)>(fileName);
    out.stateCount = static_cast<std::int64_t>(table.size()) + 1;
    // The plug-in's walk: table order, case ignored, every answer-0 entry on the way reported.
    for (const auto& entry : table) {
        if (entry.value == 0)
            out.passedAnswerZero.push_back(referenceTo(rules, reading, entry, entry.key, 0));
        if (Norvik::Text::equalsNoCase(productClass, entry.key)) {
            out.answer = referenceTo(rules, reading, entry, entry.key, 0);
            out.state = entry.value;
            return;
        }
    }
    const std::u16string wanted = nearForm(productClass);
    for (const auto& entry : table) {
        if (out.nearKeys.size() < kNearKeyLimit && nearForm(entry.key) == wanted) {
            EntryReference near = referenceTo(rules, reading, entry, entry.key, 0);
            near.differs = howDiffers(entry.key, productClass);
            out.nearKeys.push_back(near);
        }
    }
}

void explain(MappingKindTraits<MappingKind::Event> traits, const FileReading& reading,
             const std::u16string& fileName, const std::vector<CaseParameter>& parameters,
             QuestionExplanation& out) {
    const MappingRules& rules = rulesOf(traits.kKind);
    const std::optional<std::u16string> source = lastValue(parameters, parameterName(rules, 0));
    const std::optional<std::u16string> idText = lastValue(parameters, parameterName(rules, 1));
    const std::u16string sourceId = source.value_or(u"");
    const std::int32_t eventId = Norvik::Text::toInteger(idText.value_or(u""));
    out.key.push_back(textPart(rules, 0, source));
    out.key.push_back(numberPart(rules, 1, idText, eventId));
    out.lookedUp = keyText(rules, sourceId, eventId);
    const auto table = readTable<decltype(traits)>(fileName);
    out.stateCount = static_cast<std::int64_t>(table.size()) + 1;
    if (const auto* entry = table.find({sourceId, eventId})) {
        out.answer = referenceTo(rules, reading, *entry, entry->key.first, entry->key.second);
        out.state = entry->value;
        return;
    }
    const std::u16string wanted = nearForm(sourceId);
    for (const auto& entry : table) {
        if (out.nearKeys.size() >= kNearKeyLimit)
            break;
        std::string differs;
        if (entry.key.first == sourceId)
            differs = "same source id, event id " + std::to_string(entry.key.second);
        else if (entry.key.second == eventId && nearForm(entry.key.first) == wanted)
            differs = "source id " + howDiffers(entry.key.first, sourceId);
        else
            continue;
        EntryReference near = referenceTo(rules, reading, entry, entry.key.first, entry.key.second);
        near.differs = differs;
        out.nearKeys.push_back(near);
    }
}

void explain(MappingKindTraits<MappingKind::Eec> traits, const FileReading& reading,
             const std::u16string& fileName, const std::vector<CaseParameter>& parameters,
             QuestionExplanation& out) {
    const MappingRules& rules = rulesOf(traits.kKind);
    const std::optional<std::u16string> idText = lastValue(parameters, parameterName(rules, 0));
    const std::optional<std::u16string> data = lastValue(parameters, parameterName(rules, 1));
    const std::int32_t eventId = Norvik::Text::toInteger(idText.value_or(u""));
    const std::u16string eventData = data.value_or(u"");
    const std::u16string code(Norvik::Mapping::extractEec(eventData));
    out.key.push_back(numberPart(rules, 0, idText, eventId));
    KeyPart codePart = textPart(rules, 1, data);
    codePart.readAs = "code " + inQuotes(code);
    out.key.push_back(codePart);
    out.lookedUp = keyText(rules, code, eventId);

    // A code that the text after the marker would give if a comma followed it.
    std::optional<std::u16string> unterminated;
    const std::size_t marker = eventData.find(kMarker);
    if (!data) {
        out.reasons.push_back({"no-marker", "EventData is not given, so the code is empty"});
    } else if (marker == std::u16string::npos) {
        out.reasons.push_back({"no-marker", "EventData holds no \"EC=\" marker, so the code is "
                                            "empty"});
    } else if (eventData.find(u',', marker + kMarker.size()) == std::u16string::npos) {
        unterminated = eventData.substr(marker + kMarker.size());
        out.reasons.push_back({"no-comma", "EventData holds \"EC=\" but no comma after the code, "
                                           "so the code is empty: the plug-in takes the code up "
                                           "to the next comma only (write \"EC=" +
                                               Norvik::Text::toUtf8(*unterminated) + ",\")"});
    }

    const auto table = readTable<decltype(traits)>(fileName);
    out.stateCount = static_cast<std::int64_t>(table.size()) + 1;
    if (const auto* entry = table.find({eventId, code})) {
        out.answer = referenceTo(rules, reading, *entry, entry->key.second, entry->key.first);
        out.state = entry->value;
        return;
    }
    const std::u16string wanted = nearForm(code);
    for (const auto& entry : table) {
        if (out.nearKeys.size() >= kNearKeyLimit)
            break;
        std::string differs;
        if (unterminated && entry.key.first == eventId && entry.key.second == *unterminated)
            differs = "the code that EventData gives with a comma after it";
        else if (!code.empty() && entry.key.second == code)
            differs = "same code, event id " + std::to_string(entry.key.first);
        else if (entry.key.first == eventId && !code.empty() &&
                 nearForm(entry.key.second) == wanted)
            differs = "code " + howDiffers(entry.key.second, code);
        else
            continue;
        EntryReference near = referenceTo(rules, reading, entry, entry.key.second, entry.key.first);
        near.differs = differs;
        out.nearKeys.push_back(near);
    }
}

} // namespace

std::vector<QuestionExplanation> explainCase(const std::u16string& modelFile,
                                             const std::vector<CaseParameter>& parameters) {
    // ModelNetFile given again among the parameters replaces the model, as it does in the plug-in.
    const std::u16string model =
        lastValue(parameters, Norvik::Parameters::kModelNetFile.utf16()).value_or(modelFile);
    const std::u16string baseName = Norvik::Mapping::modelBaseNameOf(model);
    std::vector<QuestionExplanation> questions;
    for (const MappingKind kind : Norvik::Mapping::kAllMappingKinds) {
        const std::u16string fileName = Norvik::Mapping::mappingFileName(baseName, kind);
        QuestionExplanation question;
        question.kind = kind;
        question.question = rulesOf(kind).question;
        const FileReading reading = readFile(kind, fileName);
        question.file = reading.display;
        Norvik::Mapping::withKindTraits(
            kind, [&](auto traits) { explain(traits, reading, fileName, parameters, question); });
        question.reasons.insert(question.reasons.end(), reading.problems.begin(),
                                reading.problems.end());
        question.parseLines = reading.parseLines;
        if (!question.answer && reading.status == "read" && !reading.noDocument)
            question.reasons.push_back(
                {"no-such-key", question.stateCount > 1
                                    ? "no entry has the key " + question.lookedUp
                                    : "the file holds no entries"});
        questions.push_back(std::move(question));
    }
    return questions;
}

} // namespace Tshost::Check
