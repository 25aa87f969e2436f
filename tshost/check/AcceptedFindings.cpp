#include "AcceptedFindings.h"

#include "FindingKinds.h"
#include "common/StringFunctions.h"
#include "mapping/MappingFormat.h"
#include "support/SystemFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

namespace Tshost::Check {
namespace {

constexpr const char* kBaselineHeader = "# tshost check baseline 1";

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string readWhole(const std::string& path) {
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file(Support::openFile(path, "rb"));
    std::string text;
    if (!file)
        return text;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        text.append(buffer, got);
    return text;
}

// The byte offset of 1-based `line` and `column` (counted in characters of UTF-8) in `text`.
// Where each line of `text` begins: a file's findings are placed by line and column, a million
// of them in a large file, and each is found from here instead of by counting lines again.
std::vector<std::size_t> lineStartsOf(const std::string& text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t feed = text.find('\n'); feed != std::string::npos;
         feed = text.find('\n', feed + 1))
        starts.push_back(feed + 1);
    return starts;
}

// The offset in `text` of the 1-based `line` and `column` (in characters of UTF-8); the end of
// the text for a line past its last.
std::size_t offsetOf(const std::string& text, const std::vector<std::size_t>& lineStarts,
                     std::uint64_t line, std::uint64_t column) {
    if (line > lineStarts.size())
        return text.size();
    std::size_t at = line <= 1 ? 0 : lineStarts[line - 1];
    for (std::uint64_t c = 1; c < column && at < text.size(); ++c) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return at;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value of attribute `name` in the start tag `tag`, as written; nothing when it has none.
std::optional<std::string> attributeIn(const std::string& tag, const std::string& name) {
    std::size_t at = 0;
    while ((at = tag.find(name, at)) != std::string::npos) {
        const bool startsName = at > 0 && isSpace(tag[at - 1]);
        std::size_t i = at + name.size();
        while (i < tag.size() && isSpace(tag[i]))
            ++i;
        if (startsName && i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && isSpace(tag[i]))
                ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const std::size_t close = tag.find(tag[i], i + 1);
                if (close != std::string::npos)
                    return tag.substr(i + 1, close - i - 1);
            }
        }
        at += name.size();
    }
    return std::nullopt;
}

// The start tag at `open` as written, up to its '>', with each run of white space made one
// space: what tells apart an element that has no key.
std::string tagText(const std::string& text, std::size_t open) {
    const std::size_t close = text.find('>', open);
    const std::size_t end = close == std::string::npos ? text.size() : close + 1;
    std::string tag;
    for (std::size_t i = open; i < end; ++i) {
        if (!isSpace(text[i]))
            tag += text[i];
        else if (tag.back() != ' ')
            tag += ' ';
    }
    return tag;
}

struct EntryAt {
    std::string key;
    std::string comment; ///< the comment right before the entry, without its marks
    std::size_t commentAt = std::string::npos; ///< the offset of that comment's "<!--"
};

// The element whose start tag holds `offset`, keyed as a finding of `scope` is: by its key
// attributes as written, or by its start tag where it is no entry or has no key; and the
// comment that stands right before it, with only white space between.
EntryAt entryAt(const std::string& text, std::size_t offset, Norvik::Mapping::MappingKind kind,
                KindScope scope) {
    EntryAt entry;
    const std::size_t open = text.rfind('<', offset < text.size() ? offset : text.size() - 1);
    if (open == std::string::npos)
        return entry;
    const std::size_t close = text.find('>', open);
    const std::string tag =
        text.substr(open, close == std::string::npos ? std::string::npos : close - open);
    const Norvik::Mapping::MappingFormat& format = Norvik::Mapping::mappingFormat(kind);
    bool keyless = true;
    for (std::size_t i = 0; i < format.keyCount; ++i) {
        const std::string name = Norvik::Text::toUtf8(format.keys[i].attribute);
        const std::string value = attributeIn(tag, name).value_or("");
        keyless = keyless && value.empty();
        entry.key += (i == 0 ? "" : ", ") + value;
    }
    if (scope == KindScope::Element || (scope == KindScope::Entry && keyless))
        entry.key = tagText(text, open);
    std::size_t before = open;
    while (before > 0 && isSpace(text[before - 1]))
        --before;
    if (before >= 3 && text.compare(before - 3, 3, "-->") == 0) {
        const std::size_t start = text.rfind("<!--", before - 3);
        if (start != std::string::npos) {
            entry.comment = text.substr(start + 4, before - 3 - start - 4);
            entry.commentAt = start;
        }
    }
    return entry;
}

constexpr std::string_view kAcceptMark = "tshost: accept";

// One name in an accept comment's list, with its offset in the comment.
struct AcceptedName {
    std::string name;
    std::size_t at = 0;
};

// The kinds that `comment` names after "tshost: accept": a list separated by commas or spaces,
// which ends at the first other character.
std::vector<AcceptedName> acceptedNames(const std::string& comment) {
    std::vector<AcceptedName> names;
    const std::size_t mark = comment.find(kAcceptMark);
    if (mark == std::string::npos)
        return names;
    std::size_t i = mark + kAcceptMark.size();
    while (i < comment.size()) {
        while (i < comment.size() && (isSpace(comment[i]) || comment[i] == ','))
            ++i;
        std::size_t end = i;
        while (end < comment.size() &&
               ((comment[end] >= 'a' && comment[end] <= 'z') ||
                (comment[end] >= '0' && comment[end] <= '9') || comment[end] == '-'))
            ++end;
        if (end == i)
            break;
        names.push_back({comment.substr(i, end - i), i});
        i = end;
    }
    return names;
}

bool commentAccepts(const std::string& comment, FindingKind kind) {
    for (const AcceptedName& name : acceptedNames(comment)) {
        if (findingKindNamed(name.name) == kind)
            return true;
    }
    return false;
}

// The 1-based line and column (in characters of UTF-8) of `offset` in `text`.
std::pair<std::uint64_t, std::uint64_t>
placeOf(const std::string& text, const std::vector<std::size_t>& lineStarts, std::size_t offset) {
    const std::size_t end = std::min(offset, text.size());
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), end);
    const auto line = static_cast<std::uint64_t>(after - lineStarts.begin());
    std::uint64_t column = 1;
    for (std::size_t i = *(after - 1); i < end; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++column;
    }
    return {line, column};
}

using UsedNames = std::set<std::pair<std::size_t, FindingKind>>;

// An accept comment that accepts nothing hides the next finding of its kind there unseen, and a
// name that is no kind accepts nothing at all: each such name of the comments in `text` (the
// file `file`), given the names that accepted a finding (the comment's offset and the kind).
void reportUnusedAccepts(const std::string& text, const std::vector<std::size_t>& lineStarts,
                         const std::string& file, const UsedNames& used,
                         std::vector<Finding>& findings) {
    for (std::size_t start = text.find("<!--"); start != std::string::npos;
         start = text.find("<!--", start + 4)) {
        const std::size_t end = text.find("-->", start + 4);
        const std::string comment =
            text.substr(start + 4, end == std::string::npos ? std::string::npos : end - start - 4);
        for (const AcceptedName& name : acceptedNames(comment)) {
            const std::optional<FindingKind> kind = findingKindNamed(name.name);
            if (kind && used.count({start, *kind}) != 0)
                continue;
            const auto [line, column] = placeOf(text, lineStarts, start + 4 + name.at);
            std::string message;
            if (!kind) {
                message = "accept names " + name.name + ", which is no kind of finding";
                if (const std::optional<FindingKind> near = nearestFindingKind(name.name))
                    message += " (did you mean " + std::string(nameOf(*near)) + "?)";
                message += ": it accepts nothing";
            } else {
                message = "accept " + name.name +
                          " accepts nothing: the element right after this comment has no " +
                          name.name + " finding";
            }
            findings.push_back({file, line, column, Severity::Warning, FindingKind::UnusedAccept,
                                std::move(message)});
        }
        if (end == std::string::npos)
            break;
        start = end;
    }
}

// Findings of the suppressions themselves, which a baseline does not record.
bool aboutAccepting(const Finding& finding) {
    return finding.kind == FindingKind::UnusedAccept || finding.kind == FindingKind::UnusedBaseline;
}

std::string escapeField(const std::string& field) {
    std::string out;
    for (const char c : field) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

std::string unescapeField(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            const char next = field[++i];
            out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            out += field[i];
        }
    }
    return out;
}

// Each file's findings keyed by the entry they are about, and accepted by the comment before it;
// an accept comment that accepts nothing is a finding of its own, in `added`.
void acceptByComments(CheckReport& report, std::vector<Finding>& added) {
    for (std::size_t f = 0; f < report.files.size(); ++f) {
        FileSummary& summary = report.files[f];
        const Norvik::Mapping::MappingKind kind = Norvik::Mapping::kAllMappingKinds[f];
        // Read once, and only for a file that has findings at places or may hold comments.
        const std::string text = summary.status == FileStatus::Read ? readWhole(summary.file) : "";
        const std::vector<std::size_t> lineStarts = lineStartsOf(text);
        UsedNames used;
        for (Finding& finding : report.findings) {
            if (finding.file != summary.file)
                continue;
            EntryAt entry;
            if (finding.line != 0 && !text.empty())
                entry = entryAt(text, offsetOf(text, lineStarts, finding.line, finding.column),
                                kind, descriptionOf(finding.kind).scope);
            finding.key = entry.key;
            if (commentAccepts(entry.comment, finding.kind)) {
                finding.acceptedBy = "comment";
                used.insert({entry.commentAt, finding.kind});
            }
        }
        const std::size_t before = added.size();
        reportUnusedAccepts(text, lineStarts, summary.file, used, added);
        summary.warnings += added.size() - before;
    }
}

// The findings that a line of `baseline` holds, accepted; answers which lines held one.
std::vector<char> acceptByBaseline(CheckReport& report,
                                   const std::vector<BaselineEntry>& baseline) {
    std::vector<char> matched(baseline.size(), 0);
    std::vector<std::optional<FindingKind>> baselineKinds;
    for (const BaselineEntry& entry : baseline)
        baselineKinds.push_back(findingKindNamed(entry.kind));
    for (Finding& finding : report.findings) {
        if (!finding.acceptedBy.empty())
            continue;
        const std::string file = baseName(finding.file);
        // Every line alike is used: an entry with two findings of one kind (no source id and
        // no event id) has two lines.
        for (std::size_t i = 0; i < baseline.size(); ++i) {
            const BaselineEntry& entry = baseline[i];
            if (entry.file == file && baselineKinds[i] == finding.kind &&
                entry.key == finding.key) {
                finding.acceptedBy = "baseline";
                matched[i] = 1;
            }
        }
    }
    return matched;
}

// A baseline line that matches nothing: the mistake is mended, or is keyed otherwise now.
void reportUnusedBaselineLines(const std::vector<BaselineEntry>& baseline,
                               const std::vector<char>& matched, const std::string& baselineName,
                               std::vector<Finding>& added) {
    for (std::size_t i = 0; i < baseline.size(); ++i) {
        const BaselineEntry& entry = baseline[i];
        if (matched[i] != 0)
            continue;
        // An empty key is a finding about the file, or one that an older tool wrote for an
        // entry without a key.
        const std::string key = entry.key.empty() ? " with no key" : ", key " + entry.key + ",";
        added.push_back({baselineName, entry.line, entry.line == 0 ? 0u : 1u, Severity::Note,
                         FindingKind::UnusedBaseline,
                         "the baseline's " + entry.kind + " for " + entry.file + key +
                             " matches no finding: write the baseline again to drop it"});
    }
}

// The files' counts hold the findings that still count; the accepted ones apart.
void countAccepted(CheckReport& report) {
    for (FileSummary& summary : report.files) {
        for (const Finding& finding : report.findings) {
            if (finding.file != summary.file || finding.acceptedBy.empty())
                continue;
            ++summary.accepted;
            std::size_t& count = finding.severity == Severity::Error     ? summary.errors
                                 : finding.severity == Severity::Warning ? summary.warnings
                                                                         : summary.notes;
            if (count > 0)
                --count;
        }
    }
}

// The new findings take their places: the model's first, then each file's by position, the
// baseline's last.
void placeAdded(CheckReport& report, std::vector<Finding>&& added) {
    report.findings.insert(report.findings.end(), std::make_move_iterator(added.begin()),
                           std::make_move_iterator(added.end()));
    const auto rank = [&report](const Finding& finding) {
        for (std::size_t f = 0; f < report.files.size(); ++f) {
            if (report.files[f].file == finding.file)
                return static_cast<std::int64_t>(f);
        }
        return finding.file == report.model ? std::int64_t{-1}
                                            : static_cast<std::int64_t>(report.files.size());
    };
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [&rank](const Finding& a, const Finding& b) {
                         const std::int64_t rankA = rank(a);
                         const std::int64_t rankB = rank(b);
                         if (rankA != rankB)
                             return rankA < rankB;
                         return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
}

} // namespace

void markAccepted(CheckReport& report, const std::vector<BaselineEntry>& baseline,
                  const std::string& baselineName) {
    std::vector<Finding> added;
    acceptByComments(report, added);
    const std::vector<char> matched = acceptByBaseline(report, baseline);
    reportUnusedBaselineLines(baseline, matched, baselineName, added);
    countAccepted(report);
    placeAdded(report, std::move(added));
}

std::vector<BaselineEntry> baselineOf(const CheckReport& report) {
    std::vector<BaselineEntry> entries;
    for (const Finding& finding : report.findings) {
        if (finding.acceptedBy == "comment" || aboutAccepting(finding))
            continue;
        entries.push_back({baseName(finding.file), std::string(nameOf(finding.kind)), finding.key});
    }
    return entries;
}

std::string writeBaseline(const std::vector<BaselineEntry>& entries) {
    std::string text = std::string(kBaselineHeader) + "\n";
    for (const BaselineEntry& entry : entries)
        text += escapeField(entry.file) + "\t" + escapeField(entry.kind) + "\t" +
                escapeField(entry.key) + "\n";
    return text;
}

std::vector<BaselineEntry> readBaseline(const std::string& text) {
    std::vector<BaselineEntry> entries;
    std::size_t at = 0;
    std::size_t lineNumber = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (lineNumber == 1) {
            if (line != kBaselineHeader)
                throw std::runtime_error("line 1 is not \"" + std::string(kBaselineHeader) +
                                         "\": not a baseline that check wrote");
            continue;
        }
        if (line.empty())
            continue;
        const std::size_t first = line.find('\t');
        const std::size_t second =
            first == std::string::npos ? std::string::npos : line.find('\t', first + 1);
        if (second == std::string::npos || line.find('\t', second + 1) != std::string::npos)
            throw std::runtime_error("line " + std::to_string(lineNumber) +
                                     " is not FILE, KIND and KEY separated by tabs");
        entries.push_back({unescapeField(line.substr(0, first)),
                           unescapeField(line.substr(first + 1, second - first - 1)),
                           unescapeField(line.substr(second + 1)), lineNumber});
    }
    if (lineNumber == 0)
        throw std::runtime_error("the file is empty: not a baseline that check wrote");
    return entries;
}

} // namespace Tshost::Check
