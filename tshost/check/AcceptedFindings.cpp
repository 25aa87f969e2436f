#include "AcceptedFindings.h"

#include "common/StringFunctions.h"
#include "mapping/MappingFormat.h"
#include "support/SystemFiles.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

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
std::size_t offsetOf(const std::string& text, std::uint64_t line, std::uint64_t column) {
    std::size_t at = 0;
    for (std::uint64_t l = 1; l < line && at < text.size(); ++l) {
        const std::size_t feed = text.find('\n', at);
        if (feed == std::string::npos)
            return text.size();
        at = feed + 1;
    }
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

struct EntryAt {
    std::string key;
    std::string comment; ///< the comment right before the entry, without its marks
};

// The entry whose start tag holds `offset`: its key attributes as written, and the comment that
// stands right before it, with only white space between.
EntryAt entryAt(const std::string& text, std::size_t offset, Norvik::Mapping::MappingKind kind) {
    EntryAt entry;
    const std::size_t open = text.rfind('<', offset < text.size() ? offset : text.size() - 1);
    if (open == std::string::npos)
        return entry;
    const std::size_t close = text.find('>', open);
    const std::string tag =
        text.substr(open, close == std::string::npos ? std::string::npos : close - open);
    const Norvik::Mapping::MappingFormat& format = Norvik::Mapping::mappingFormat(kind);
    for (std::size_t i = 0; i < format.keyCount; ++i) {
        const std::string name = Norvik::Text::toUtf8(format.keys[i].attribute);
        entry.key += (i == 0 ? "" : ", ") + attributeIn(tag, name).value_or("");
    }
    std::size_t before = open;
    while (before > 0 && isSpace(text[before - 1]))
        --before;
    if (before >= 3 && text.compare(before - 3, 3, "-->") == 0) {
        const std::size_t start = text.rfind("<!--", before - 3);
        if (start != std::string::npos)
            entry.comment = text.substr(start + 4, before - 3 - start - 4);
    }
    return entry;
}

// Whether `comment` accepts findings of `kind`: it holds "tshost: accept" followed by a list of
// kinds, separated by commas or spaces, that names it.
bool commentAccepts(const std::string& comment, const std::string& kind) {
    constexpr std::string_view kMark = "tshost: accept";
    const std::size_t mark = comment.find(kMark);
    if (mark == std::string::npos)
        return false;
    std::size_t i = mark + kMark.size();
    while (i < comment.size()) {
        while (i < comment.size() && (isSpace(comment[i]) || comment[i] == ','))
            ++i;
        std::size_t end = i;
        while (end < comment.size() &&
               ((comment[end] >= 'a' && comment[end] <= 'z') ||
                (comment[end] >= '0' && comment[end] <= '9') || comment[end] == '-'))
            ++end;
        if (end == i)
            return false; // the list ends at the first other character
        if (comment.compare(i, end - i, kind) == 0)
            return true;
        i = end;
    }
    return false;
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

} // namespace

void markAccepted(CheckReport& report, const std::vector<BaselineEntry>& baseline) {
    for (std::size_t f = 0; f < report.files.size(); ++f) {
        FileSummary& summary = report.files[f];
        const Norvik::Mapping::MappingKind kind = Norvik::Mapping::kAllMappingKinds[f];
        std::string text;
        bool read = false;
        for (Finding& finding : report.findings) {
            if (finding.file != summary.file)
                continue;
            EntryAt entry;
            if (finding.line != 0) {
                if (!read) {
                    text = readWhole(summary.file);
                    read = true;
                }
                if (!text.empty())
                    entry = entryAt(text, offsetOf(text, finding.line, finding.column), kind);
            }
            finding.key = entry.key;
            if (commentAccepts(entry.comment, finding.kind))
                finding.acceptedBy = "comment";
        }
    }
    for (Finding& finding : report.findings) {
        if (!finding.acceptedBy.empty())
            continue;
        const std::string file = baseName(finding.file);
        for (const BaselineEntry& entry : baseline) {
            if (entry.file == file && entry.kind == finding.kind && entry.key == finding.key) {
                finding.acceptedBy = "baseline";
                break;
            }
        }
    }
    // The files' counts hold the findings that still count; the accepted ones apart.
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

std::vector<BaselineEntry> baselineOf(const CheckReport& report) {
    std::vector<BaselineEntry> entries;
    for (const Finding& finding : report.findings) {
        if (finding.acceptedBy == "comment")
            continue;
        entries.push_back({baseName(finding.file), finding.kind, finding.key});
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
                           unescapeField(line.substr(second + 1))});
    }
    if (lineNumber == 0)
        throw std::runtime_error("the file is empty: not a baseline that check wrote");
    return entries;
}

} // namespace Tshost::Check
