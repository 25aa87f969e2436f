/*
 * Turns a mapping document's open findings into quick fixes, each with one text edit and the
 * diagnostic it answers. `codeActionsOf` picks the findings by line, finds the byte offset and the
 * entry of each, and lets the helpers append to one array: a rename or a deletion where the kind
 * has one, then an accept comment. A helper whose conditions do not hold appends nothing. Offsets
 * refer to the text held in the analysis, so each edit is meant for that text and does not count
 * on another having been applied.
 */
#include "CodeActions.h"

#include "AcceptedInText.h"
#include "Diagnostics.h"
#include "MarkupSpans.h"
#include "ProtocolShapes.h"
#include "check/FindingKinds.h"
#include "check/MappingRules.h"
#include "common/StringFunctions.h"

namespace Tshost::Lsp {
namespace {

nlohmann::json textEdit(const DocumentAnalysis& analysis, ByteSpan span, std::string newText) {
    return {{"range", rangeJson(analysis, span)}, {"newText", std::move(newText)}};
}

// The diagnostic comes from the same `diagnosticOf` that fills the published list, so the client
// can match the fix to the problem it shows.
nlohmann::json quickFix(const DocumentAnalysis& analysis, const Check::Finding& finding,
                        std::string title, nlohmann::json edit) {
    return {{"title", std::move(title)},
            {"kind", "quickfix"},
            {"diagnostics", nlohmann::json::array({diagnosticOf(analysis, finding)})},
            {"edit", {{"changes", {{analysis.uri, nlohmann::json::array({std::move(edit)})}}}}}};
}

// The accept comment that stands right before the tag at `tagBegin`, with only white space
// between: where its mark ends, so that one more kind goes in there; nothing when there is none.
std::optional<std::size_t> acceptListBefore(std::string_view text, std::size_t tagBegin) {
    std::size_t before = tagBegin;
    while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t' ||
                          text[before - 1] == '\r' || text[before - 1] == '\n'))
        --before;
    // The comment must end right where the white space begins; one with other markup after it
    // belongs to something else. The length test keeps `before - 3` from wrapping at the start of
    // the text.
    if (before < 3 || text.compare(before - 3, 3, "-->") != 0)
        return std::nullopt;
    const std::size_t open = text.rfind("<!--", before - 3);
    if (open == std::string_view::npos)
        return std::nullopt;
    // Searched only from this comment's opening on, so that a mark in an earlier comment is not
    // taken for this one's.
    const std::size_t mark = text.substr(open, before - open).find(kAcceptMark);
    if (mark == std::string_view::npos)
        return std::nullopt;
    // The new kind goes in front of the old ones: in `<!-- tshost: accept A -->` the text " B,"
    // inserted here gives `<!-- tshost: accept B, A -->`.
    return open + mark + kAcceptMark.size();
}

void addAccept(const DocumentAnalysis& analysis, const Check::Finding& finding, std::size_t offset,
               nlohmann::json& actions) {
    const std::optional<ByteSpan> tag = startTagAround(analysis.text, offset);
    if (!tag)
        return;
    const std::string name(Check::nameOf(finding.kind));
    const std::string title = "Accept " + name + " here: " + acceptComment(finding.kind);
    if (const std::optional<std::size_t> list = acceptListBefore(analysis.text, tag->begin)) {
        actions.push_back(quickFix(analysis, finding, title,
                                   textEdit(analysis, {*list, *list}, " " + name + ",")));
        return;
    }
    // The edit goes in after the tag's own indentation, which then leads the comment; the new line
    // needs a copy of it so that the tag keeps its column.
    const std::string indent(indentBefore(analysis.text, tag->begin));
    actions.push_back(quickFix(
        analysis, finding, title,
        textEdit(analysis, {tag->begin, tag->begin}, acceptComment(finding.kind) + "\n" + indent)));
}

// A misspelt attribute of the entry at `entry` that check's finding stands at.
void addRename(const DocumentAnalysis& analysis, const Check::Finding& finding, std::int64_t entry,
               std::size_t offset, nlohmann::json& actions) {
    if (entry < 0)
        return;
    const Check::MappingRules& rules = Check::rulesOf(analysis.account.kind);
    const Check::ScannedEntry& scanned =
        analysis.account.scan.entries[static_cast<std::size_t>(entry)];
    // The attribute is found again by the finding's exact line and column. `near` is an index into
    // the rules' attributes, and a negative one means that there is no name to suggest.
    for (const Check::KeptAttribute& attribute : scanned.unknown) {
        if (attribute.near < 0 || attribute.position.line != finding.line ||
            attribute.position.column != finding.column)
            continue;
        const std::string meant = Norvik::Text::toUtf8(rules.attributes[attribute.near].name);
        const std::string name = Norvik::Text::toUtf8(attribute.name);
        const ByteSpan tag = entryTag(analysis, static_cast<std::size_t>(entry));
        // The text must really hold the name at `offset`, or the edit would overwrite something
        // else. A second attribute of the same name would make the XML ill-formed.
        if (analysis.text.compare(offset, name.size(), name) != 0 ||
            attributeIn(analysis.text, tag, meant))
            return; // not where check saw it, or the element has the attribute already
        actions.push_back(quickFix(analysis, finding, "Rename " + name + " to " + meant,
                                   textEdit(analysis, {offset, offset + name.size()}, meant)));
        return;
    }
}

void addDelete(const DocumentAnalysis& analysis, const Check::Finding& finding, std::int64_t entry,
               nlohmann::json& actions) {
    if (entry < 0)
        return;
    // `standing`, the scan's entries and `entryOffsets` run in parallel, so one entry index serves
    // all three.
    const Check::EntryStanding& standing =
        analysis.account.standing[static_cast<std::size_t>(entry)];
    // The finding's kind alone is not enough: deletion is offered only when the entry at this
    // place is itself marked as the duplicate.
    if (standing.fate != Check::EntryFate::Duplicate)
        return;
    const std::size_t begin = analysis.entryOffsets[static_cast<std::size_t>(entry)];
    const ByteSpan element = wholeLines(analysis.text, elementAt(analysis.text, begin));
    actions.push_back(quickFix(
        analysis, finding,
        "Delete this duplicate: the entry at line " +
            std::to_string(analysis.account.lineOf(static_cast<std::uint32_t>(standing.winner))) +
            " wins",
        textEdit(analysis, element, "")));
}

} // namespace

// Uses the mark that `acceptListBefore` searches for, so a comment put in by one fix is extended
// by the next.
std::string acceptComment(Check::FindingKind kind) {
    return "<!-- " + std::string(kAcceptMark) + " " + std::string(Check::nameOf(kind)) + " -->";
}

nlohmann::json codeActionsOf(const DocumentAnalysis& analysis, std::uint32_t firstLine,
                             std::uint32_t lastLine) {
    nlohmann::json actions = nlohmann::json::array();
    if (analysis.role != DocumentRole::Mapping)
        return actions;
    for (const Check::Finding& finding : analysis.findings) {
        if (!finding.acceptedBy.empty() || finding.line == 0 || finding.line - 1 < firstLine ||
            finding.line - 1 > lastLine)
            continue;
        const std::size_t offset = analysis.offsetOf(finding.line, finding.column);
        const std::int64_t entry = analysis.entryAt(offset);
        if (finding.kind == Check::FindingKind::UnknownAttribute)
            addRename(analysis, finding, entry, offset, actions);
        if (finding.kind == Check::FindingKind::DuplicateKey)
            addDelete(analysis, finding, entry, actions);
        // Offered whatever the kind, after any fix that changes the entry itself.
        addAccept(analysis, finding, offset, actions);
    }
    return actions;
}

} // namespace Tshost::Lsp
