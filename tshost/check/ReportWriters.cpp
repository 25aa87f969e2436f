#include "ReportWriters.h"

#include "CheckText.h"
#include "FindingKinds.h"
#include "support/JsonWriter.h"
#include "support/SystemFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tshost::Check {

namespace {

// One finding's line: "FILE:LINE:COLUMN: severity: message (parser's level) [kind]", and how
// it was accepted.
void writeFindingLine(const Finding& finding, std::ostream& out) {
    // A finding about the file as a whole has no position: "FILE: note: ...", which editors do
    // not take for a line.
    out << finding.file;
    if (finding.line != 0)
        out << ':' << finding.line << ':' << finding.column;
    out << ": " << severityName(finding.severity) << ": " << finding.message;
    if (finding.parserLevel != ParserLevel::None)
        out << " (" << parserLevelNote(finding.parserLevel) << ')';
    out << " [" << nameOf(finding.kind) << ']';
    if (!finding.acceptedBy.empty())
        out << " [accepted by " << finding.acceptedBy << "]";
    out << '\n';
}

// What findings that say the same of another place share: an element repeated 222 times in
// one wrapper gives one message 222 times.
std::string repeatKey(const Finding& finding) {
    return finding.file + '\0' + std::string(nameOf(finding.kind)) + '\0' +
           severityName(finding.severity) + '\0' + finding.message + '\0' +
           parserLevelName(finding.parserLevel) + '\0' + finding.acceptedBy;
}

} // namespace

void writeText(const CheckReport& report, const TextOptions& options, std::ostream& out) {
    std::vector<const Finding*> shown;
    for (const Finding& finding : report.findings) {
        if (finding.acceptedBy.empty() || options.showAccepted)
            shown.push_back(&finding);
    }
    // Each finding's group: the findings that repeat it, the first of them first. Hashed, since
    // a file may hold a million entries.
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::size_t> groupOf(shown.size());
    std::unordered_map<std::string, std::size_t> groupByKey;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto [it, added] = groupByKey.emplace(repeatKey(*shown[i]), groups.size());
        if (added)
            groups.emplace_back();
        groups[it->second].push_back(i);
        groupOf[i] = it->second;
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::vector<std::size_t>& group = groups[groupOf[i]];
        if (!options.showAll && group.front() != i)
            continue; // summed up at the first of its group
        const Finding& first = *shown[i];
        writeFindingLine(first, out);
        if (options.showAll || group.size() == 1)
            continue;
        // The others, in one line at the first of them, with the lines they stand on.
        const Finding& next = *shown[group[1]];
        out << next.file;
        if (next.line != 0)
            out << ':' << next.line << ':' << next.column;
        out << ": note: and " << group.size() - 1 << " more like it";
        if (next.line != 0) {
            std::vector<std::uint64_t> lines;
            for (std::size_t k = 1; k < group.size(); ++k)
                lines.push_back(shown[group[k]]->line);
            std::sort(lines.begin(), lines.end());
            lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
            out << lineRuns(lines);
        }
        out << " (--show-all shows each) [" << nameOf(first.kind) << "]\n";
    }
    for (const FileSummary& file : report.files) {
        out << file.file << ": " << plural(file.entriesRead, "entry", "entries") << " read, "
            << plural(file.distinctKeys, "distinct key", "distinct keys") << ", "
            << plural(static_cast<std::size_t>(file.stateCount), "state", "states") << ", "
            << plural(file.errors + file.warnings, "problem", "problems") << " found";
        if (file.accepted > 0)
            out << ", " << file.accepted << " accepted";
        out << '\n';
    }
}

// The version of the --json document's shape; the README says what a new one may change.
constexpr int kJsonShape = 1;

namespace {

// The findings counted by what they are: accepted ones apart, whatever their severity.
struct FindingTotals {
    std::size_t errors = 0;
    std::size_t warnings = 0;
    std::size_t notes = 0;
    std::size_t accepted = 0;
};

FindingTotals totalsOf(const std::vector<Finding>& findings) {
    FindingTotals totals;
    for (const Finding& finding : findings) {
        if (!finding.acceptedBy.empty())
            ++totals.accepted;
        else if (finding.severity == Severity::Error)
            ++totals.errors;
        else if (finding.severity == Severity::Warning)
            ++totals.warnings;
        else
            ++totals.notes;
    }
    return totals;
}

void writeFilesJson(Support::JsonWriter& json, const std::vector<FileSummary>& files) {
    json.key("files");
    json.beginArray();
    for (const FileSummary& file : files) {
        json.beginObject(Support::JsonWriter::Layout::OneLine);
        json.member("file", file.file);
        json.member("question", file.question);
        json.member("status", fileStatusName(file.status));
        json.member("entriesRead", file.entriesRead);
        json.member("distinctKeys", file.distinctKeys);
        json.member("states", file.stateCount);
        json.member("statesUsed", file.statesUsed);
        json.member("errors", file.errors);
        json.member("warnings", file.warnings);
        json.member("notes", file.notes);
        json.member("accepted", file.accepted);
        json.endObject();
    }
    json.endArray();
}

void writeFindingsJson(Support::JsonWriter& json, const std::vector<Finding>& findings) {
    json.key("findings");
    json.beginArray();
    for (const Finding& finding : findings) {
        json.beginObject(Support::JsonWriter::Layout::OneLine);
        json.member("file", finding.file);
        json.member("line", finding.line);
        json.member("column", finding.column);
        json.member("severity", severityName(finding.severity));
        json.member("kind", nameOf(finding.kind));
        json.member("message", finding.message);
        json.member("key", finding.key);
        json.member("accepted", !finding.acceptedBy.empty());
        if (!finding.acceptedBy.empty())
            json.member("acceptedBy", finding.acceptedBy);
        if (finding.parserLevel != ParserLevel::None)
            json.member("parserLevel", parserLevelName(finding.parserLevel));
        json.endObject();
    }
    json.endArray();
}

} // namespace

void writeJson(const CheckReport& report, std::ostream& out) {
    Support::JsonWriter json;
    json.beginDocument(kJsonShape);
    json.member("model", report.model);
    writeFilesJson(json, report.files);
    writeFindingsJson(json, report.findings);
    const FindingTotals totals = totalsOf(report.findings);
    json.member("errors", totals.errors);
    json.member("warnings", totals.warnings);
    json.member("notes", totals.notes);
    json.member("accepted", totals.accepted);
    json.endObject();
    out << json.text();
}

namespace {

const char* sarifLevel(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        // Note leaves the switch and shares the return below, which also gives any value outside
        // the cases a valid SARIF level.
        break;
    }
    return "note";
}

// A path (UTF-8, '/' or '\' between names) as a URI reference: absolute names as file URIs,
// others relative, every byte outside the unreserved set and '/' percent-encoded (UTF-8 names
// stay UTF-8 underneath).
std::string fileUri(const std::string& name) {
    std::string path = name;
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    std::string uri;
    const bool drive = path.size() > 1 && path[1] == ':';
    if (!path.empty() && path[0] == '/')
        uri = "file://";
    else if (drive)
        uri = "file:///";
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        const auto byte = static_cast<unsigned char>(c);
        // The drive's colon stands as it is: "file:///C:/models".
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                           c == '~' || c == '/' || (c == ':' && drive && i == 1);
        if (plain) {
            uri += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            uri += escaped;
        }
    }
    return uri;
}

// A kind's name as one Pascal-case word, the form SARIF viewers show as a rule's name:
// "duplicate-key" is "DuplicateKey".
std::string pascalName(std::string_view kind) {
    std::string name;
    bool upper = true;
    for (const char c : kind) {
        if (c == '-') {
            upper = true;
            continue;
        }
        name += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return name;
}

// The name the SARIF base id stands for in a log.
constexpr const char* kBaseId = "SRCROOT";

// An absolute, normalised form of the UTF-8 path `name`.
std::filesystem::path absoluteOf(const std::string& name) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(Support::systemPath(name), error);
    if (error)
        path = Support::systemPath(name);
    return path.lexically_normal();
}

// Where a finding's file is: relative to the base folder when it lies inside it, as the given
// name otherwise.
struct ArtifactPlace {
    std::string uri;
    bool underBase = false;
};

ArtifactPlace placeOf(const std::string& file, const std::optional<std::string>& baseFolder) {
    if (!baseFolder)
        return {fileUri(file), false};
    const std::filesystem::path base = absoluteOf(*baseFolder);
    const std::filesystem::path path = absoluteOf(file);
    const std::filesystem::path relative = path.lexically_relative(base);
    const std::string text = relative.generic_u8string();
    if (relative.empty() || text == ".." || text.rfind("../", 0) == 0)
        return {fileUri(path.generic_u8string()), false};
    return {fileUri(text), true};
}

void writeText(Support::JsonWriter& json, std::string_view key, std::string_view text) {
    json.key(key);
    json.beginObject(Support::JsonWriter::Layout::OneLine);
    json.member("text", text);
    json.endObject();
}

// The log's start, up to the run's driver rules, which the caller writes.
void beginRun(Support::JsonWriter& json, std::string_view toolVersion) {
    json.beginObject();
    json.member("$schema", "https://json.schemastore.org/sarif-2.1.0.json");
    json.member("version", "2.1.0");
    json.key("runs");
    json.beginArray();
    json.beginObject();
    json.key("tool");
    json.beginObject();
    json.key("driver");
    json.beginObject();
    json.member("name", "tshost check");
    json.member("version", toolVersion);
    json.member("informationUri", documentationUri());
}

// Whether the run did its work, and the error that stopped it when it did not.
void writeInvocation(Support::JsonWriter& json, const std::string* error) {
    using Support::JsonWriter;
    json.key("invocations");
    json.beginArray();
    json.beginObject(JsonWriter::Layout::OneLine);
    json.member("executionSuccessful", error == nullptr);
    if (error != nullptr) {
        json.key("toolExecutionNotifications");
        json.beginArray(JsonWriter::Layout::OneLine);
        json.beginObject(JsonWriter::Layout::OneLine);
        json.member("level", "error");
        writeText(json, "message", *error);
        json.endObject();
        json.endArray();
    }
    json.endObject();
    json.endArray();
}

void endRun(Support::JsonWriter& json, std::ostream& out) {
    json.endObject();
    json.endArray();
    json.endObject();
    out << json.text();
}

// The rules of a log: the kinds met, in the order of the kinds' table. Results refer to them by
// index as well as by id.
std::vector<FindingKind> rulesMet(const std::vector<Finding>& findings) {
    std::vector<FindingKind> rules;
    for (const KindDescription& kind : findingKinds()) {
        for (const Finding& finding : findings) {
            if (finding.kind == kind.kind) {
                rules.push_back(kind.kind);
                break;
            }
        }
    }
    return rules;
}

std::size_t ruleIndex(const std::vector<FindingKind>& rules, FindingKind kind) {
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (rules[i] == kind)
            return i;
    }
    return rules.size();
}

// A rule's level is that of its findings: the highest one met.
Severity ruleLevel(const std::vector<Finding>& findings, FindingKind kind) {
    Severity level = Severity::Note;
    for (const Finding& finding : findings) {
        if (finding.kind == kind && finding.severity > level)
            level = finding.severity;
    }
    return level;
}

void writeRules(Support::JsonWriter& json, const std::vector<FindingKind>& rules,
                const std::vector<Finding>& findings) {
    using Support::JsonWriter;
    json.key("rules");
    json.beginArray();
    for (const FindingKind rule : rules) {
        const KindDescription& kind = descriptionOf(rule);
        json.beginObject(JsonWriter::Layout::OneLine);
        json.member("id", kind.name);
        json.member("name", pascalName(kind.name));
        writeText(json, "shortDescription", kind.title);
        writeText(json, "fullDescription", kind.help);
        writeText(json, "help", kind.help);
        json.member("helpUri", helpUriOf(rule));
        json.key("defaultConfiguration");
        json.beginObject(JsonWriter::Layout::OneLine);
        json.member("level", sarifLevel(ruleLevel(findings, rule)));
        json.endObject();
        json.endObject();
    }
    json.endArray();
}

// The folder the relative URIs start from, as an absolute URI that ends in '/'.
void writeBaseIds(Support::JsonWriter& json, const std::string& baseFolder) {
    std::string base = absoluteOf(baseFolder).generic_u8string();
    if (base.empty() || base.back() != '/')
        base += '/';
    json.key("originalUriBaseIds");
    json.beginObject();
    json.key(kBaseId);
    json.beginObject(Support::JsonWriter::Layout::OneLine);
    json.member("uri", fileUri(base));
    json.endObject();
    json.endObject();
}

void writeLocation(Support::JsonWriter& json, const Finding& finding,
                   const std::optional<std::string>& baseFolder) {
    using Support::JsonWriter;
    json.key("locations");
    json.beginArray(JsonWriter::Layout::OneLine);
    json.beginObject(JsonWriter::Layout::OneLine);
    json.key("physicalLocation");
    json.beginObject(JsonWriter::Layout::OneLine);
    json.key("artifactLocation");
    json.beginObject(JsonWriter::Layout::OneLine);
    const ArtifactPlace place = placeOf(finding.file, baseFolder);
    json.member("uri", place.uri);
    if (place.underBase)
        json.member("uriBaseId", kBaseId);
    json.endObject();
    // A finding about a file as a whole has no region.
    if (finding.line != 0) {
        json.key("region");
        json.beginObject(JsonWriter::Layout::OneLine);
        json.member("startLine", finding.line);
        if (finding.column != 0)
            json.member("startColumn", finding.column);
        json.endObject();
    }
    json.endObject();
    json.endObject();
    json.endArray();
}

void writeResult(Support::JsonWriter& json, const Finding& finding, std::size_t rule,
                 const std::optional<std::string>& baseFolder) {
    using Support::JsonWriter;
    json.beginObject(JsonWriter::Layout::OneLine);
    json.member("ruleId", nameOf(finding.kind));
    json.member("ruleIndex", rule);
    json.member("level", sarifLevel(finding.severity));
    writeText(json, "message", finding.message);
    writeLocation(json, finding, baseFolder);
    // Accepted findings stay in the log, suppressed: in the source by a comment, or externally
    // by the baseline.
    if (!finding.acceptedBy.empty()) {
        json.key("suppressions");
        json.beginArray(JsonWriter::Layout::OneLine);
        json.beginObject(JsonWriter::Layout::OneLine);
        json.member("kind", finding.acceptedBy == "comment" ? "inSource" : "external");
        json.endObject();
        json.endArray();
    }
    json.endObject();
}

} // namespace

void writeSarif(const CheckReport& report, const SarifOptions& options, std::ostream& out) {
    const std::vector<FindingKind> rules = rulesMet(report.findings);
    Support::JsonWriter json;
    beginRun(json, options.toolVersion);
    writeRules(json, rules, report.findings);
    json.endObject();
    json.endObject();
    writeInvocation(json, nullptr);
    if (options.baseFolder)
        writeBaseIds(json, *options.baseFolder);
    json.key("results");
    json.beginArray();
    for (const Finding& finding : report.findings)
        writeResult(json, finding, ruleIndex(rules, finding.kind), options.baseFolder);
    json.endArray();
    endRun(json, out);
}

void writeSarifFailure(const std::string& error, std::string_view toolVersion, std::ostream& out) {
    using Support::JsonWriter;
    JsonWriter json;
    beginRun(json, toolVersion);
    json.key("rules");
    json.beginArray(JsonWriter::Layout::OneLine);
    json.endArray();
    json.endObject();
    json.endObject();
    writeInvocation(json, &error);
    json.key("results");
    json.beginArray(JsonWriter::Layout::OneLine);
    json.endArray();
    endRun(json, out);
}

} // namespace Tshost::Check
