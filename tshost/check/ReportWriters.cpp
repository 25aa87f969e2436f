#include "ReportWriters.h"

#include "CheckText.h"
#include "FindingKinds.h"
#include "support/JsonWriter.h"
#include "support/ToolVersion.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace Tshost::Check {

void writeText(const CheckReport& report, bool showAccepted, std::ostream& out) {
    // A finding about the file as a whole has no position: "FILE: note: ...", which editors do
    // not take for a line.
    for (const Finding& finding : report.findings) {
        // Hidden findings still show up in the file's summary below, through its accepted count.
        if (!finding.acceptedBy.empty() && !showAccepted)
            continue;
        out << finding.file;
        // With a line the prefix reads "a.xml:12:5: error: ...", without one "a.xml: error: ...".
        if (finding.line != 0)
            out << ':' << finding.line << ':' << finding.column;
        out << ": " << severityName(finding.severity) << ": " << finding.message;
        if (finding.parserLevel != ParserLevel::None)
            out << " (" << parserLevelNote(finding.parserLevel) << ')';
        if (!finding.acceptedBy.empty())
            out << " [accepted by " << finding.acceptedBy << "]";
        out << '\n';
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

// Accepted findings are written here whether or not the text form would show them, so a consumer
// has to look at their "accepted" flag.
void writeJson(const CheckReport& report, std::ostream& out) {
    using Support::JsonWriter;
    JsonWriter json;
    std::size_t errors = 0;
    std::size_t warnings = 0;
    std::size_t notes = 0;
    std::size_t accepted = 0;
    json.beginDocument(kJsonShape);
    json.key("model");
    json.string(report.model);
    json.key("files");
    json.beginArray();
    // Acceptance is tested before severity, so each finding lands in exactly one total: an
    // accepted error raises accepted and leaves errors alone. Two errors, one of them accepted,
    // give errors 1 and accepted 1.
    for (const Finding& finding : report.findings) {
        if (!finding.acceptedBy.empty())
            ++accepted;
        else if (finding.severity == Severity::Error)
            ++errors;
        else if (finding.severity == Severity::Warning)
            ++warnings;
        else
            ++notes;
    }
    for (const FileSummary& file : report.files) {
        json.beginObject(JsonWriter::Layout::OneLine);
        json.key("file");
        json.string(file.file);
        json.key("question");
        json.string(file.question);
        json.key("status");
        json.string(file.status);
        json.key("entriesRead");
        json.number(file.entriesRead);
        json.key("distinctKeys");
        json.number(file.distinctKeys);
        json.key("states");
        json.number(file.stateCount);
        json.key("statesUsed");
        json.number(file.statesUsed);
        json.key("errors");
        json.number(file.errors);
        json.key("warnings");
        json.number(file.warnings);
        json.key("notes");
        json.number(file.notes);
        json.key("accepted");
        json.number(file.accepted);
        json.endObject();
    }
    json.endArray();
    json.key("findings");
    json.beginArray();
    for (const Finding& finding : report.findings) {
        json.beginObject(JsonWriter::Layout::OneLine);
        json.key("file");
        json.string(finding.file);
        json.key("line");
        // Line and column are written even when 0, so these keys are present for a finding about
        // the whole file too.
        json.number(finding.line);
        json.key("column");
        json.number(finding.column);
        json.key("severity");
        json.string(severityName(finding.severity));
        json.key("kind");
        json.string(finding.kind);
        json.key("message");
        json.string(finding.message);
        json.key("key");
        json.string(finding.key);
        json.key("accepted");
        json.boolean(!finding.acceptedBy.empty());
        // The keys acceptedBy and parserLevel appear only when they have something to say; a
        // reader must cope with their absence.
        if (!finding.acceptedBy.empty()) {
            json.key("acceptedBy");
            json.string(finding.acceptedBy);
        }
        if (finding.parserLevel != ParserLevel::None) {
            json.key("parserLevel");
            json.string(parserLevelName(finding.parserLevel));
        }
        json.endObject();
    }
    json.endArray();
    // These totals come from the count over the findings above, not from adding up the per-file
    // numbers.
    json.key("errors");
    json.number(errors);
    json.key("warnings");
    json.number(warnings);
    json.key("notes");
    json.number(notes);
    json.key("accepted");
    json.number(accepted);
    // Closes the object that beginDocument opened; the text is taken only after that, when the
    // document is complete.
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

// A file name as a URI reference: absolute names as file URIs, others relative, every byte
// outside the unreserved set and '/' percent-encoded (UTF-8 names stay UTF-8 underneath).
std::string fileUri(const std::string& name) {
    // Works on a copy so that backslashes can become slashes before the prefix is chosen; "\"
    // would otherwise be percent-encoded instead of separating directories.
    std::string path = name;
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    std::string uri;
    if (!path.empty() && path[0] == '/')
        uri = "file://";
    else if (path.size() > 1 && path[1] == ':')
        uri = "file:///";
    for (const char c : path) {
        // Unsigned, because a plain char may be negative for bytes from 0x80 up and would then be
        // printed with more than two hex digits. The two UTF-8 bytes of "ä" give "%C3%A4".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                           c == '~' || c == '/' || (c == ':' && uri == "file:///");
        if (plain) {
            uri += c;
        } else {
            // Room for the percent sign, two hex digits and the terminating zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            uri += escaped;
        }
    }
    return uri;
}

} // namespace

void writeSarif(const CheckReport& report, std::string_view toolVersion, std::ostream& out) {
    using Support::JsonWriter;
    // The rules are the kinds met, in the order of the kinds' table; results refer to them by
    // index as well as by id.
    std::vector<std::string_view> rules;
    // The table drives the outer loop, which fixes the order of the rules whatever the order of
    // the findings; the break adds a kind once however many findings it has.
    for (const FindingKind& kind : findingKinds()) {
        for (const Finding& finding : report.findings) {
            if (finding.kind == kind.name) {
                rules.push_back(kind.name);
                break;
            }
        }
    }
    // Kinds that the table does not know follow in the order they are first met, each once, so
    // that their findings have a rule to refer to as well.
    for (const Finding& finding : report.findings) {
        if (findingKind(finding.kind) == nullptr) {
            bool known = false;
            for (const std::string_view rule : rules)
                known = known || rule == finding.kind;
            if (!known)
                rules.push_back(finding.kind);
        }
    }
    // Gives the position in the list as it is written to the "rules" array below, so the list must
    // not be reordered or extended between the two. A kind not found gives the list's size.
    auto ruleIndex = [&rules](const std::string& kind) {
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (rules[i] == kind)
                return i;
        }
        return rules.size();
    };
    // A rule's level is that of its findings: the highest one met.
    auto ruleLevel = [&report](std::string_view kind) {
        // The comparison relies on the Severity values rising from Note over Warning to Error. A
        // kind with one note and one warning gets Warning; accepted findings count here too.
        Severity level = Severity::Note;
        for (const Finding& finding : report.findings) {
            if (finding.kind == kind && finding.severity > level)
                level = finding.severity;
        }
        return level;
    };

    JsonWriter json;
    json.beginObject();
    json.key("$schema");
    json.string("https://json.schemastore.org/sarif-2.1.0.json");
    json.key("version");
    json.string("2.1.0");
    json.key("runs");
    json.beginArray();
    json.beginObject();
    json.key("tool");
    json.beginObject();
    json.key("driver");
    json.beginObject();
    json.key("name");
    json.string("tshost check");
    json.key("version");
    json.string(toolVersion);
    json.key("rules");
    json.beginArray();
    for (const std::string_view rule : rules) {
        const FindingKind* kind = findingKind(rule);
        json.beginObject(JsonWriter::Layout::OneLine);
        json.key("id");
        json.string(rule);
        json.key("shortDescription");
        json.beginObject(JsonWriter::Layout::OneLine);
        json.key("text");
        // A kind without a table entry has no title or help, so its id serves as the text for
        // both.
        json.string(kind != nullptr ? kind->title : rule);
        json.endObject();
        json.key("help");
        json.beginObject(JsonWriter::Layout::OneLine);
        json.key("text");
        json.string(kind != nullptr ? kind->help : rule);
        json.endObject();
        json.key("defaultConfiguration");
        json.beginObject(JsonWriter::Layout::OneLine);
        json.key("level");
        json.string(sarifLevel(ruleLevel(rule)));
        json.endObject();
        json.endObject();
    }
    // Closes the rules, the driver and the tool but not the run, so that "results" becomes a
    // sibling of "tool".
    json.endArray();
    json.endObject();
    json.endObject();
    json.key("results");
    json.beginArray();
    for (const Finding& finding : report.findings) {
        json.beginObject(JsonWriter::Layout::OneLine);
        json.key("ruleId");
        json.string(finding.kind);
        json.key("ruleIndex");
        json.number(ruleIndex(finding.kind));
        // The result carries its own level, which may be lower than its rule's default when
        // findings of one kind differ in severity.
        json.key("level");
        json.string(sarifLevel(finding.severity));
        json.key("message");
        json.beginObject(JsonWriter::Layout::OneLine);
        json.key("text");
        json.string(finding.message);
        json.endObject();
        json.key("locations");
        json.beginArray(JsonWriter::Layout::OneLine);
        json.beginObject(JsonWriter::Layout::OneLine);
        json.key("physicalLocation");
        json.beginObject(JsonWriter::Layout::OneLine);
        json.key("artifactLocation");
        json.beginObject(JsonWriter::Layout::OneLine);
        json.key("uri");
        json.string(fileUri(finding.file));
        json.endObject();
        // A finding about a file as a whole has no region.
        if (finding.line != 0) {
            json.key("region");
            json.beginObject(JsonWriter::Layout::OneLine);
            json.key("startLine");
            json.number(finding.line);
            // SARIF counts columns from 1, so an unknown column of 0 is left out and the region
            // names the line alone.
            if (finding.column != 0) {
                json.key("startColumn");
                json.number(finding.column);
            }
            json.endObject();
        }
        json.endObject();
        json.endObject();
        json.endArray();
        // Accepted findings stay in the log, suppressed: in the source by a comment, or
        // externally by the baseline.
        if (!finding.acceptedBy.empty()) {
            json.key("suppressions");
            json.beginArray(JsonWriter::Layout::OneLine);
            json.beginObject(JsonWriter::Layout::OneLine);
            json.key("kind");
            // Only the exact word "comment" means an acceptance in the source; any other value of
            // acceptedBy is reported as external.
            json.string(finding.acceptedBy == "comment" ? "inSource" : "external");
            json.endObject();
            json.endArray();
        }
        json.endObject();
    }
    // Closes, from the inside out, the results, the run, the list of runs and the document.
    json.endArray();
    json.endObject();
    json.endArray();
    json.endObject();
    out << json.text();
}

} // namespace Tshost::Check
