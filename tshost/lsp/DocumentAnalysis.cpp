/*
 * Turns one open document's text into the record that the language features query. analyseDocument
 * takes the path from the URI, lets the file name choose the role, and then either runs the
 * mapping check over the bytes or asks for a model's own finding; a document of role Other ends
 * with no findings. The line index is built before the entry offsets because those are computed
 * through it, and entryAt later searches them.
 */
#include "DocumentAnalysis.h"

#include "AcceptedInText.h"
#include "DocumentUri.h"
#include "MarkupSpans.h"
#include "check/MappingRules.h"
#include "check/MisnamedFiles.h"
#include "common/StringFunctions.h"
#include "mapping/MappingFormat.h"

#include <algorithm>

namespace Tshost::Lsp {
namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::size_t DocumentAnalysis::offsetOf(std::uint64_t line, std::uint64_t column) const {
    if (line == 0 || !lines)
        return 0;
    return lines->offsetOf({static_cast<std::uint32_t>(line - 1),
                            static_cast<std::uint32_t>(column == 0 ? 0 : column - 1)});
}

std::int64_t DocumentAnalysis::entryAt(std::size_t offset) const {
    // Finds the first entry that begins after `offset`; the one before it is the candidate. With
    // entries at 10, 50 and 90, offset 60 stops at 90 and gives index 1. The search relies on the
    // offsets ascending.
    const auto after = std::upper_bound(entryOffsets.begin(), entryOffsets.end(), offset);
    if (after == entryOffsets.begin())
        return -1;
    const auto index = static_cast<std::int64_t>(after - entryOffsets.begin()) - 1;
    const std::optional<ByteSpan> tag = startTagAround(text, offset);
    // The candidate merely begins at or before `offset`. Unless the tag around `offset` begins
    // exactly there, the place is text between entries or another element's tag.
    if (!tag || tag->begin != entryOffsets[static_cast<std::size_t>(index)])
        return -1;
    return index;
}

DocumentRole roleOf(const std::string& path, Norvik::Mapping::MappingKind& kind) {
    if (path.empty())
        return DocumentRole::Other;
    // The suffix comparison is case-sensitive, and `kind` is written only on a match.
    for (const Norvik::Mapping::MappingKind each : Norvik::Mapping::kAllMappingKinds) {
        if (endsWith(path, Norvik::Text::toUtf8(Check::rulesOf(each).suffix))) {
            kind = each;
            return DocumentRole::Mapping;
        }
    }
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return endsWith(lower, ".xml") ? DocumentRole::Other : DocumentRole::Model;
}

std::shared_ptr<const DocumentAnalysis> analyseDocument(const DocumentText& document) {
    auto analysis = std::make_shared<DocumentAnalysis>();
    analysis->uri = document.uri;
    analysis->version = document.version;
    analysis->path = filePathOf(document.uri).value_or("");
    analysis->text = document.text;
    // The index is over the member `text`, so the text must already be in its final place.
    analysis->lines.emplace(analysis->text);
    // A starting value; the mapping branch reads `kind` after roleOf has set it.
    Norvik::Mapping::MappingKind kind = Norvik::Mapping::MappingKind::Product;
    analysis->role = roleOf(analysis->path, kind);
    const std::u16string fileName = Norvik::Text::toUtf16(analysis->path);
    if (analysis->role == DocumentRole::Mapping) {
        analysis->account = Check::accountOfBytes(kind, fileName, analysis->text);
        analysis->findings = acceptedInText(analysis->account, analysis->text);
        analysis->entryOffsets.reserve(analysis->account.scan.entries.size());
        for (const Check::ScannedEntry& entry : analysis->account.scan.entries)
            analysis->entryOffsets.push_back(
                analysis->offsetOf(entry.position.line, entry.position.column));
    } else if (analysis->role == DocumentRole::Model) {
        // The model's own finding, as check makes it for the model as a whole.
        if (std::string misnamed = Check::misnamedModelMessage(fileName); !misnamed.empty())
            analysis->findings.push_back({analysis->path, 0, 0, Check::Severity::Warning,
                                          Check::FindingKind::MisnamedModel, std::move(misnamed)});
    }
    return analysis;
}

} // namespace Tshost::Lsp
