#include "ReportWriters.h"

#include "CheckText.h"
#include "support/JsonWriter.h"
#include "support/ToolVersion.h"

#include <ostream>

namespace Tshost::Check {

void writeText(const CheckReport& report, std::ostream& out) {
    // A finding about the file as a whole has no position: "FILE: note: ...", which editors do
    // not take for a line.
    for (const Finding& finding : report.findings) {
        out << finding.file;
        if (finding.line != 0)
            out << ':' << finding.line << ':' << finding.column;
        out << ": " << severityName(finding.severity) << ": " << finding.message << '\n';
    }
    for (const FileSummary& file : report.files)
        out << file.file << ": " << plural(file.entriesRead, "entry", "entries") << " read, "
            << plural(file.distinctKeys, "distinct key", "distinct keys") << ", "
            << plural(static_cast<std::size_t>(file.stateCount), "state", "states") << ", "
            << plural(file.errors + file.warnings, "problem", "problems") << " found\n";
}

// The version of the --json document's shape; the README says what a new one may change.
constexpr int kJsonShape = 1;

void writeJson(const CheckReport& report, std::ostream& out) {
    using Support::JsonWriter;
    JsonWriter json;
    std::size_t errors = 0;
    std::size_t warnings = 0;
    std::size_t notes = 0;
    json.beginObject();
    Support::writeVersions(json, kJsonShape);
    json.key("model");
    json.string(report.model);
    json.key("files");
    json.beginArray();
    for (const Finding& finding : report.findings) {
        if (finding.severity == Severity::Error)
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
        json.number(finding.line);
        json.key("column");
        json.number(finding.column);
        json.key("severity");
        json.string(severityName(finding.severity));
        json.key("kind");
        json.string(finding.kind);
        json.key("message");
        json.string(finding.message);
        json.endObject();
    }
    json.endArray();
    json.key("errors");
    json.number(errors);
    json.key("warnings");
    json.number(warnings);
    json.key("notes");
    json.number(notes);
    json.endObject();
    out << json.text();
}

} // namespace Tshost::Check
