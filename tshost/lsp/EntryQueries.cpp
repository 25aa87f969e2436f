/*
 * Answers hover, go to definition and the outline from a finished analysis, without checking
 * anything again. Hover and definition first map the cursor to an index into the scan's entries;
 * that index also selects the entry's standing and its tag. Hover then turns the entry's key back
 * into host parameters and has the explainer answer them, while definition and the outline read
 * the fate that the check gave the entry.
 */
#include "EntryQueries.h"

#include "ProtocolShapes.h"
#include "check/CheckText.h"
#include "check/FindingKinds.h"
#include "check/MappingRules.h"
#include "common/StringFunctions.h"
#include "explain/CaseExplainer.h"

namespace Tshost::Lsp {
namespace {

// The protocol's SymbolKind for a key.
constexpr int kKeySymbol = 20;

// Gives -1 for a document that is not a mapping file as well as for a place outside the entries'
// start tags, so callers need a single test. `lines` must be set, as analyseDocument does for each
// role.
std::int64_t entryAtPosition(const DocumentAnalysis& analysis, TextPosition position) {
    if (analysis.role != DocumentRole::Mapping)
        return -1;
    return analysis.entryAt(analysis.lines->offsetOf(position));
}

std::string entryLine(const Explain::EntryReference& entry) {
    return "line " + std::to_string(entry.line) + ": " + entry.key + " state " +
           std::to_string(entry.state);
}

// The explanation as explain's text report lays one question out.
std::string explanationText(const Explain::QuestionExplanation& question, std::uint64_t line) {
    std::string text = question.question + ": state " + std::to_string(question.state) + " of " +
                       std::to_string(question.stateCount) + " for " + question.lookedUp + "\n";
    for (const Explain::EntryReference& zero : question.passedAnswerZero)
        text += "passed: " + entryLine(zero) + " (answer 0: a warning in the host log)\n";
    if (question.answer)
        text += "answered by: " + entryLine(*question.answer) +
                (question.answer->state == 0 && question.passedAnswerZero.empty()
                     ? " (answer 0: a warning in the host log)\n"
                     : "\n");
    // The reasons about this entry first: they say why it does not answer.
    for (const bool aboutThis : {true, false}) {
        for (const Explain::Reason& reason : question.reasons) {
            if ((reason.line == line) == aboutThis)
                text += "why: " + reason.message + "\n";
        }
    }
    for (const Explain::EntryReference& near : question.nearKeys)
        text += "near: " + entryLine(near) + " (" + near.differs + ")\n";
    if (!text.empty())
        text.pop_back();
    // The last newline has been dropped, so hoverOf can append its "\ncheck: " lines without
    // leaving a gap.
    return text;
}

} // namespace

std::vector<Explain::CaseParameter> parametersFor(const DocumentAnalysis& analysis,
                                                  std::size_t entry) {
    // The mapping kind's attribute rules decide which values form the key; `entry` must be a valid
    // index into the scan, as it is not checked here.
    const Check::MappingRules& rules = Check::rulesOf(analysis.account.kind);
    const Check::ScannedEntry& scanned = analysis.account.scan.entries[entry];
    std::vector<Explain::CaseParameter> parameters;
    for (std::size_t i = 0; i < rules.attributeCount; ++i) {
        const Check::AttributeRule& rule = rules.attributes[i];
        std::u16string value;
        // Text keys go in unchanged, numbers as decimal digits, and a code wrapped as it occurs in
        // event data: a code of 12 becomes "EC=12,". Attributes of other roles are not part of the
        // key and add no parameter.
        if (rule.role == Check::AttributeRole::TextKey)
            value = scanned.text;
        else if (rule.role == Check::AttributeRole::CodeKey)
            value = u"EC=" + scanned.text + u","; // the code as the leaf cuts it out
        else if (rule.role == Check::AttributeRole::NumberKey)
            value = Norvik::Text::toUtf16(std::to_string(scanned.number));
        else
            continue;
        parameters.push_back({std::u16string(rule.parameter), std::move(value)});
    }
    return parameters;
}

nlohmann::json hoverOf(const DocumentAnalysis& analysis, TextPosition position) {
    const std::int64_t entry = entryAtPosition(analysis, position);
    if (entry < 0)
        return nullptr;
    const auto index = static_cast<std::size_t>(entry);
    // The question is asked with this entry's own key, but the answer may come from a different
    // entry, for example when this one is a dropped duplicate. The hover then names the entry that
    // does answer.
    const Explain::QuestionExplanation question =
        Explain::explainQuestion(analysis.account, parametersFor(analysis, index));
    std::string text =
        explanationText(question, analysis.account.scan.entries[index].position.line);
    // What check says of this entry itself, such as a code that no EventData can give.
    const ByteSpan tag = entryTag(analysis, index);
    for (const Check::Finding& finding : analysis.findings) {
        const std::size_t at = analysis.offsetOf(finding.line, finding.column);
        if (finding.line != 0 && finding.acceptedBy.empty() && at >= tag.begin && at < tag.end)
            text += std::string("\ncheck: ") + Check::severityName(finding.severity) + ": " +
                    finding.message + " [" + std::string(Check::nameOf(finding.kind)) + "]";
    }
    return {{"contents", {{"kind", "plaintext"}, {"value", text}}},
            {"range", rangeJson(analysis, tag)}};
}

nlohmann::json definitionOf(const DocumentAnalysis& analysis, TextPosition position) {
    const std::int64_t entry = entryAtPosition(analysis, position);
    if (entry < 0)
        return nullptr;
    // `standing` runs parallel to the scan's entries, so the same index serves both.
    const Check::EntryStanding& standing =
        analysis.account.standing[static_cast<std::size_t>(entry)];
    // An entry that is in the table answers for itself and has nowhere to lead; a negative
    // `winner` means that no other entry is recorded. Past this test `winner` is an index into the
    // entries.
    if (standing.fate == Check::EntryFate::InTable || standing.winner < 0)
        return nullptr;
    return locationJson(analysis, entryTag(analysis, static_cast<std::size_t>(standing.winner)));
}

nlohmann::json documentSymbolsOf(const DocumentAnalysis& analysis) {
    nlohmann::json symbols = nlohmann::json::array();
    if (analysis.role != DocumentRole::Mapping)
        return symbols;
    const Check::MappingRules& rules = Check::rulesOf(analysis.account.kind);
    const std::vector<Check::ScannedEntry>& entries = analysis.account.scan.entries;
    // Bounded by both lists, since each symbol needs an entry and its standing.
    for (std::size_t i = 0; i < entries.size() && i < analysis.account.standing.size(); ++i) {
        const Check::EntryFate fate = analysis.account.standing[i].fate;
        // The fate is added to the state, so a duplicate with state 2 reads "state 2, dropped".
        std::string detail = "state " + std::to_string(entries[i].state);
        if (fate == Check::EntryFate::Duplicate)
            detail += ", dropped";
        else if (fate == Check::EntryFate::CaseTwin)
            detail += ", never answered";
        const ByteSpan tag = entryTag(analysis, i);
        std::string name = Check::keyText(rules, entries[i].text, entries[i].number);
        if (name.empty()) // the protocol wants a name
            name = "(empty key)";
        // `range` covers the whole element and `selectionRange` its start tag; the protocol
        // requires the second to lie inside the first.
        symbols.push_back({{"name", std::move(name)},
                           {"detail", detail},
                           {"kind", kKeySymbol},
                           {"range", rangeJson(analysis, elementAt(analysis.text, tag.begin))},
                           {"selectionRange", rangeJson(analysis, tag)}});
    }
    return symbols;
}

} // namespace Tshost::Lsp
