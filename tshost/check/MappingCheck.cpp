#include "MappingCheck.h"

#include "CaseWarnings.h"
#include "CheckText.h"
#include "EncodingCheck.h"
#include "MappingAccount.h"
#include "MappingScan.h"
#include "common/StringFunctions.h"
#include "mapping/ModelFiles.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

using Norvik::Mapping::kAllMappingKinds;
using Norvik::Mapping::MappingKind;

namespace Tshost::Check {
namespace {

// The host asks a question for its state count and then gets a state that may be no state of
// it: the count is the table's size plus one, whatever numbers the entries hold.
template <class Entry>
void findStateOutOfRange(const MappingRules& rules, const Entry& entry, std::int64_t stateCount,
                         const ScanResult& scan, const std::string& display,
                         std::vector<Finding>& findings) {
    SourcePosition at{0, 0};
    if (entry.filePosition < scan.entries.size())
        at = scan.entries[entry.filePosition].statePosition;
    findings.push_back({display, at.line, at.column, Severity::Error, "state-out-of-range",
                        "state " + std::to_string(entry.value) + " is not one of the " +
                            std::to_string(stateCount) + " states that " + rules.question +
                            " has (0 to " + std::to_string(stateCount - 1) +
                            ", one per distinct key and 0 for none): the host gets a state the "
                            "question does not have"});
}

// Sets the consequences of the plug-in's table against the checker's own pass: which entries
// the table dropped, which never answer; and makes sure both passes read the same entries.
template <class Table>
void analyse(const MappingRules& rules, const Table& table, const MappingAccount& account,
             const std::string& display, FileSummary& summary, std::vector<Finding>& findings) {
    const ScanResult& scan = account.scan;
    const std::vector<SourcePosition>& pluginMessages = account.pluginMessages;
    const std::size_t entryCount = scan.threw ? 0 : scan.entries.size();
    for (std::size_t i = 0; i < entryCount; ++i) {
        const EntryStanding& standing = account.standing[i];
        if (standing.fate == EntryFate::InTable)
            continue;
        const ScannedEntry& entry = scan.entries[i];
        const ScannedEntry& winner = scan.entries[static_cast<std::size_t>(standing.winner)];
        const std::string states = standing.winnerState == entry.state
                                       ? "same state " + std::to_string(entry.state)
                                       : "state " + std::to_string(standing.winnerState) +
                                             ", never " + std::to_string(entry.state);
        if (standing.fate == EntryFate::CaseTwin) {
            findings.push_back({display, entry.position.line, entry.position.column,
                                Severity::Warning, "case-twin",
                                "product class " + shown(entry.text) +
                                    " is never answered: " + shown(winner.text) + " (line " +
                                    std::to_string(winner.position.line) +
                                    ") differs only in case and comes first in table order, so "
                                    "it wins (" +
                                    states + ")"});
            continue;
        }
        std::string readAs;
        if (!entry.numberText.empty())
            readAs = ", event_id " + inQuotes(entry.numberText) + " read as " +
                     std::to_string(entry.number);
        findings.push_back({display, entry.position.line, entry.position.column, Severity::Warning,
                            "duplicate-key",
                            "duplicate key " + keyText(rules.kind, entry.text, entry.number) +
                                readAs + ": dropped, the entry at line " +
                                std::to_string(winner.position.line) + " wins (" + states + ")"});
    }

    for (const ScanFinding& finding : scan.findings) {
        if (finding.aboutState && finding.entry >= 0 &&
            account.standing[static_cast<std::size_t>(finding.entry)].fate == EntryFate::Duplicate)
            continue;
        findings.push_back({display, finding.position.line, finding.position.column,
                            finding.severity, finding.kind, finding.message});
    }
    // A bad UTF-8 byte is reported where the parser's decoding block began; the finding stands
    // at the byte beside the parser's own message, and says where the parser stopped.
    const InvalidUtf8* const badByte = scan.invalidUtf8 ? &*scan.invalidUtf8 : nullptr;
    std::string stopsAt;
    if (badByte != nullptr)
        stopsAt = "line " + std::to_string(scan.fatalPosition.line) + ", column " +
                  std::to_string(scan.fatalPosition.column);
    for (const ParseMessage& message : scan.messages) {
        if (badByte != nullptr && message.position.line == scan.fatalPosition.line &&
            message.position.column == scan.fatalPosition.column) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(badByte->byte));
            findings.push_back({display, badByte->position.line, badByte->position.column,
                                message.severity, "invalid-utf8",
                                std::string("invalid UTF-8: byte ") + byte +
                                    " here; the parser reports it at " + stopsAt +
                                    ", where the block of text it was decoding begins"});
        }
        findings.push_back({display, message.position.line, message.position.column,
                            message.severity, "parse-error", Norvik::Text::toUtf8(message.text)});
    }
    const SourcePosition stop = badByte != nullptr ? badByte->position : scan.fatalPosition;
    std::string lostLines;
    if (badByte != nullptr && !scan.answerLinesAfterFatal.empty()) {
        // Runs of consecutive lines as ranges: a block the decoder drops holds many entries.
        const std::vector<std::uint64_t>& lines = scan.answerLinesAfterFatal;
        std::vector<std::string> runs;
        for (std::size_t i = 0; i < lines.size();) {
            std::size_t j = i;
            while (j + 1 < lines.size() && lines[j + 1] <= lines[j] + 1)
                ++j;
            if (j > i + 1) {
                runs.push_back(std::to_string(lines[i]) + " to " + std::to_string(lines[j]));
            } else {
                for (std::size_t k = i; k <= j; ++k)
                    runs.push_back(std::to_string(lines[k]));
            }
            i = j + 1;
        }
        const bool one = runs.size() == 1 && lines.front() == lines.back();
        lostLines = one ? " (line " : " (lines ";
        const std::size_t shown = std::min<std::size_t>(runs.size(), 5);
        for (std::size_t i = 0; i < shown; ++i)
            lostLines += (i == 0                                   ? ""
                          : i + 1 == shown && shown == runs.size() ? " and "
                                                                   : ", ") +
                         runs[i];
        if (shown < runs.size())
            lostLines += " and " + std::to_string(runs.size() - shown) + " more";
        lostLines += ")";
    }

    const std::string noEntries =
        std::string(rules.question) + " answers only state 0 (" + std::string(rules.none) + ")";
    if (scan.threw) {
        std::string why = scan.exceptionText.empty() ? "" : " (" + scan.exceptionText + ")";
        findings.push_back({display, 0, 0, Severity::Error, "parser-failure",
                            "the parser gave up" + why +
                                ": the plug-in gets no document and reads no entries, " +
                                noEntries});
    } else if (scan.fatal && !scan.rootStarted) {
        std::string why = scan.emptyFile ? "the file is empty"
                                         : "the error comes before the root element's start tag "
                                           "is complete";
        if (badByte != nullptr)
            why = "the parser stops at " + stopsAt +
                  ", before the root element's start tag is complete, so the " +
                  plural(static_cast<std::size_t>(
                             std::max<std::int64_t>(scan.answerTagsAfterFatal, 0)),
                         "answer element", "answer elements") +
                  lostLines + " are lost";
        findings.push_back({display, stop.line, stop.column, Severity::Error, "content-stops-early",
                            "no entries are read: " + why +
                                (badByte != nullptr ? ", and " : ", so ") + noEntries});
    } else if (scan.fatal && !scan.rootEnded) {
        std::string lost;
        if (scan.answerTagsAfterFatal > 0)
            lost = ", so the " +
                   plural(static_cast<std::size_t>(scan.answerTagsAfterFatal),
                          "answer element that follows", "answer elements that follow") +
                   lostLines + (scan.answerTagsAfterFatal == 1 ? " is" : " are") + " lost";
        const std::string kept =
            "the plug-in keeps the " + plural(entryCount, "entry", "entries") +
            (badByte != nullptr ? " before " + stopsAt + ", where the parser stops,"
                                : std::string(" before this point"));
        findings.push_back({display, stop.line, stop.column, Severity::Error, "content-stops-early",
                            scan.fatalAtEnd
                                ? "content stops early: the file ends before the root element <" +
                                      Norvik::Text::toUtf8(scan.rootName) + "> is closed, " + kept
                                : "content stops early: " + kept + " and reads nothing from " +
                                      (badByte != nullptr ? "there" : "here") + " on" + lost});
    } else if (!scan.fatal && table.empty()) {
        findings.push_back(
            {display, 0, 0, Severity::Note, "no-entries", "no answer entries: " + noEntries});
    }

    std::vector<SourcePosition> own;
    for (const ParseMessage& message : scan.messages)
        own.push_back(message.position);
    const bool sameMessages = own.size() == pluginMessages.size() &&
                              std::equal(own.begin(), own.end(), pluginMessages.begin(),
                                         [](const SourcePosition& a, const SourcePosition& b) {
                                             return a.line == b.line && a.column == b.column;
                                         });
    if (!account.agrees || !sameMessages)
        findings.push_back(
            {display, 0, 0, Severity::Error, "checker-mismatch",
             "the checker read this file differently from the plug-in (" +
                 plural(table.size(), "entry", "entries") + " in the plug-in's table, " +
                 std::to_string(account.winners) + " found by the checker; " +
                 plural(pluginMessages.size(), "parse message", "parse messages") + " against " +
                 std::to_string(own.size()) + "): the findings for this file may be wrong"});

    summary.entriesRead = entryCount;
    summary.distinctKeys = table.size();
    summary.stateCount = static_cast<std::int64_t>(table.size()) + 1;
    std::int64_t highest = 0;
    for (const auto& entry : table) {
        highest = std::max<std::int64_t>(highest, entry.value);
        if (account.stateOutOfRange(entry.value))
            findStateOutOfRange(rules, entry, summary.stateCount, scan, display, findings);
    }
    summary.statesUsed = highest + 1;
}

} // namespace

const char* severityName(Severity severity) {
    switch (severity) {
    case Severity::Note:
        return "note";
    case Severity::Warning:
        return "warning";
    case Severity::Error:
        break;
    }
    return "error";
}

std::u16string mappingFileName(const std::u16string& modelFile, MappingKind kind) {
    return Norvik::Mapping::mappingFileName(Norvik::Mapping::modelBaseNameOf(modelFile), kind);
}

void addFindings(MappingAccount& account, const FileAccess& access, std::string_view content) {
    const MappingRules& rules = rulesOf(account.kind);
    FileSummary& summary = account.summary;
    std::vector<Finding>& findings = account.findings;
    const std::string noEntries = std::string(rules.question) + " answers only state 0 (" +
                                  std::string(rules.none) + ") for this model";
    if (access.status == "missing")
        findings.push_back(
            {summary.file, 0, 0, Severity::Note, "file-missing", "no such file: " + noEntries});
    else if (access.status == "unreadable")
        findings.push_back({summary.file, 0, 0, Severity::Error, "file-unreadable",
                            access.why + ": the plug-in reads no entries, " + noEntries});
    if (access.status == "read") {
        switch (account.kind) {
        case MappingKind::Product:
            analyse(rules, account.products.table(), account, summary.file, summary, findings);
            break;
        case MappingKind::Event:
            analyse(rules, account.events, account, summary.file, summary, findings);
            break;
        case MappingKind::Eec:
            analyse(rules, account.eecs, account, summary.file, summary, findings);
            break;
        }
        if (std::optional<Finding> encoding =
                checkEncoding(content, summary.file, summary.entriesRead))
            findings.push_back(std::move(*encoding));
    }
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    for (const Finding& finding : findings) {
        if (finding.severity == Severity::Error)
            ++summary.errors;
        else if (finding.severity == Severity::Warning)
            ++summary.warnings;
        else
            ++summary.notes;
    }
}

FileSummary checkMappingFile(MappingKind kind, const std::u16string& fileName,
                             std::vector<Finding>& findings) {
    MappingAccount account = accountOf(kind, fileName);
    findings.insert(findings.end(), std::make_move_iterator(account.findings.begin()),
                    std::make_move_iterator(account.findings.end()));
    return account.summary;
}

CheckReport checkModel(const std::u16string& modelFile) {
    CheckReport report;
    report.model = Norvik::Text::toUtf8(modelFile);
    if (std::string misnamed = misnamedModelMessage(modelFile); !misnamed.empty())
        report.findings.push_back(
            {report.model, 0, 0, Severity::Warning, "misnamed-model", std::move(misnamed)});
    for (const MappingKind kind : kAllMappingKinds)
        report.files.push_back(
            checkMappingFile(kind, mappingFileName(modelFile, kind), report.findings));
    return report;
}

int exitStatusOf(const CheckReport& report, bool warningsAreErrors) {
    for (const Finding& finding : report.findings) {
        if (finding.severity == Severity::Error ||
            (warningsAreErrors && finding.severity == Severity::Warning))
            return 1;
    }
    return 0;
}

} // namespace Tshost::Check
