/*
 * Turns an analysis's findings into the protocol's diagnostics. `diagnosticsOf` leaves out the
 * accepted findings and hands the others to `diagnosticOf`, which takes the range from
 * `findingSpan` and adds related places: the winning entry for one that never answers, the
 * enclosing element for a nested answer. Nothing is kept between calls; offsets and entry indexes
 * are good only for the analysis they come from. Findings count lines from 1, and 0 stands for a
 * finding without a line.
 */
#include "Diagnostics.h"

#include "ProtocolShapes.h"
#include "check/FindingKinds.h"
#include "common/StringFunctions.h"

namespace Tshost::Lsp {
namespace {

// The protocol's tag for code that has no effect, which editors usually show faded.
constexpr int kUnnecessaryTag = 1;

// The wrapper of the nested answer element whose '<' is at `offset`: the nearest start tag of
// that name before it.
std::optional<ByteSpan> wrapperOf(const DocumentAnalysis& analysis, const Check::Finding& finding,
                                  std::size_t offset) {
    for (const Check::IgnoredElement& element : analysis.account.scan.ignored) {
        if (element.why != Check::IgnoredWhy::Nested || element.position.line != finding.line ||
            element.position.column != finding.column)
            continue;
        const std::string open = "<" + Norvik::Text::toUtf8(element.context);
        // Stops at offset 0, where `at - 1` would wrap and start the search again from the end of
        // the text.
        for (std::size_t at = analysis.text.rfind(open, offset); at != std::string::npos && at > 0;
             at = analysis.text.rfind(open, at - 1)) {
            const std::size_t after = at + open.size();
            // The name must end here: `<group` is also the beginning of `<groups>`, which is
            // another element.
            if (after < analysis.text.size() &&
                (analysis.text[after] == '>' || analysis.text[after] == '/' ||
                 analysis.text[after] == ' ' || analysis.text[after] == '\t' ||
                 analysis.text[after] == '\r' || analysis.text[after] == '\n'))
                return startTagAround(analysis.text, at);
        }
    }
    return std::nullopt;
}

// Whether a finding of `kind` is about an entry that the plug-in never answers.
bool neverAnswers(Check::FindingKind kind) {
    return kind == Check::FindingKind::DuplicateKey || kind == Check::FindingKind::CaseTwin;
}

} // namespace

int protocolSeverity(Check::Severity severity) {
    switch (severity) {
    case Check::Severity::Error:
        return 1;
    case Check::Severity::Warning:
        return 2;
    case Check::Severity::Note:
        break;
    }
    // A note becomes the protocol's 3, information; its 4, hint, is not used.
    return 3;
}

ByteSpan findingSpan(const DocumentAnalysis& analysis, const Check::Finding& finding) {
    if (finding.line == 0)
        return {0, analysis.lines->line(0).size()};
    const std::size_t offset = analysis.offsetOf(finding.line, finding.column);
    // An entry that never answers is marked from end to end, so that the unnecessary tag covers
    // all of it. Outside an entry the ordinary marking below applies.
    if (neverAnswers(finding.kind)) {
        const std::int64_t entry = analysis.entryAt(offset);
        if (entry >= 0)
            return elementAt(analysis.text, analysis.entryOffsets[static_cast<std::size_t>(entry)]);
    }
    return markedAt(analysis.text, offset);
}

nlohmann::json diagnosticOf(const DocumentAnalysis& analysis, const Check::Finding& finding) {
    {
        nlohmann::json diagnostic = {
            {"range", rangeJson(analysis, findingSpan(analysis, finding))},
            {"severity", protocolSeverity(finding.severity)},
            {"code", std::string(Check::nameOf(finding.kind))},
            {"codeDescription", {{"href", Check::helpUriOf(finding.kind)}}},
            {"source", "tshost"},
            {"message", finding.message},
        };
        nlohmann::json related = nlohmann::json::array();
        const std::size_t offset = analysis.offsetOf(finding.line, finding.column);
        // A finding without a line gets -1, so it is not tied to whichever entry its offset might
        // fall in.
        const std::int64_t entry = finding.line == 0 ? -1 : analysis.entryAt(offset);
        if (entry >= 0 && neverAnswers(finding.kind)) {
            const Check::EntryStanding& standing =
                analysis.account.standing[static_cast<std::size_t>(entry)];
            // A negative winner means that there is no entry to point to; the finding is tagged as
            // unnecessary all the same.
            if (standing.winner >= 0) {
                const auto winner = static_cast<std::size_t>(standing.winner);
                related.push_back(
                    {{"location", locationJson(analysis, entryTag(analysis, winner))},
                     {"message", finding.kind == Check::FindingKind::CaseTwin
                                     ? "the product class that comes first in table order"
                                     : "the first entry of this key, which the plug-in keeps"}});
            }
            // The braces make an array of one element, as the protocol wants a list of tags.
            diagnostic["tags"] = {kUnnecessaryTag};
        }
        if (finding.kind == Check::FindingKind::NestedAnswer) {
            // The wrapper is searched for in the text and may not be found; the diagnostic then
            // goes out without the link.
            if (const std::optional<ByteSpan> wrapper = wrapperOf(analysis, finding, offset))
                related.push_back({{"location", locationJson(analysis, *wrapper)},
                                   {"message", "the element it sits in"}});
        }
        // The key is optional in the protocol, so it is left out and not sent as an empty list.
        if (!related.empty())
            diagnostic["relatedInformation"] = std::move(related);
        return diagnostic;
    }
}

nlohmann::json diagnosticsOf(const DocumentAnalysis& analysis) {
    nlohmann::json diagnostics = nlohmann::json::array();
    for (const Check::Finding& finding : analysis.findings) {
        if (finding.acceptedBy.empty()) // an accepted one: the file says it is meant so
            diagnostics.push_back(diagnosticOf(analysis, finding));
    }
    return diagnostics;
}

} // namespace Tshost::Lsp
