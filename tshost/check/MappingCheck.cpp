#include "MappingCheck.h"

#include "CaseWarnings.h"
#include "CheckText.h"
#include "EncodingCheck.h"
#include "MappingScan.h"
#include "common/StringFunctions.h"
#include "mapping/MappingKindTraits.h"
#include "mapping/ModelFiles.h"
#include "support/ParseLines.h"
#include "support/PlatformName.h"
#include "support/StdoutRedirect.h"
#include "support/SystemFiles.h"
#include "xml/ReadOnlyFile.h"
#include "xml/XmlFileBytes.h"
#include "xml/XmlParseFailure.h"
#include "xml/XmlParserInput.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>

using Norvik::Mapping::kAllMappingKinds;
using Norvik::Mapping::MappingKind;

namespace Tshost::Check {
namespace {

struct Reading {
    bool ok = false;
    Norvik::Xml::XmlFileBytes bytes; ///< the content and one zero byte, as the plug-in parses it
};

// Opens and reads the file as the plug-in's XML layer does, explaining why it cannot.
Reading readFile(const MappingRules& rules, const std::u16string& fileName,
                 const std::string& display, FileSummary& summary, std::vector<Finding>& findings) {
    Reading reading;
    const std::filesystem::path path = Support::systemPath(fileName);
    const std::string noEntries = std::string(rules.question) + " answers only state 0 (" +
                                  std::string(rules.none) + ") for this model";
    auto fail = [&](const std::string& why) {
        summary.status = "unreadable";
        findings.push_back({display, 0, 0, Severity::Error, "file-unreadable",
                            why + ": the plug-in reads no entries, " + noEntries});
        return Reading{};
    };
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        summary.status = "missing";
        findings.push_back(
            {display, 0, 0, Severity::Note, "file-missing", "no such file: " + noEntries});
        return reading;
    }
    if (!error && status.type() != std::filesystem::file_type::regular)
        return fail("not a regular file");

    Norvik::Xml::ReadOnlyFile file;
    errno = 0;
    if (!file.open(fileName)) {
        std::string why = errno != 0 ? std::strerror(errno) : "cannot be opened";
        if (!why.empty())
            why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
        return fail("cannot open the file (" + why + ")");
    }
    try {
        reading.bytes = Norvik::Xml::XmlFileBytes::read(file);
        if (reading.bytes.empty())
            return fail("the file is 2 GiB or longer");
    } catch (const std::system_error& exception) {
        return fail(std::string("cannot read the file (") + exception.code().message() + ")");
    }
    summary.status = "read";
    reading.ok = true;
    return reading;
}

// A product class that equals an earlier one in table order ignoring case is never answered:
// the product walk stops at the earlier one.
void findCaseTwins(const Norvik::Mapping::ProductMap& table, const ScanResult& scan,
                   const std::string& display, std::vector<Finding>& findings) {
    std::unordered_map<std::u16string, const Norvik::Mapping::ProductMap::Entry*> first;
    first.reserve(table.size());
    for (const auto& entry : table) {
        const auto [it, inserted] = first.emplace(foldAsciiCase(entry.key), &entry);
        if (inserted || !Norvik::Text::equalsNoCase(entry.key, it->second->key))
            continue;
        const Norvik::Mapping::ProductMap::Entry& winner = *it->second;
        if (entry.filePosition >= scan.entries.size() || winner.filePosition >= scan.entries.size())
            continue; // the passes disagree, which is reported on its own
        const SourcePosition& at = scan.entries[entry.filePosition].position;
        const std::string states = winner.value == entry.value
                                       ? "same state " + std::to_string(winner.value)
                                       : "state " + std::to_string(winner.value) + ", never " +
                                             std::to_string(entry.value);
        findings.push_back(
            {display, at.line, at.column, Severity::Warning, "case-twin",
             "product class " + shown(entry.key) + " is never answered: " + shown(winner.key) +
                 " (line " + std::to_string(scan.entries[winner.filePosition].position.line) +
                 ") differs only in case and comes first in table order, so it wins (" + states +
                 ")"});
    }
}

void findCaseTwins(const Norvik::Mapping::EventMap&, const ScanResult&, const std::string&,
                   std::vector<Finding>&) {}
void findCaseTwins(const Norvik::Mapping::EecMap&, const ScanResult&, const std::string&,
                   std::vector<Finding>&) {}

// How the plug-in's table and the checker's pass of the same file relate, entry by entry.
struct Agreement {
    std::size_t entryCount = 0; ///< the entries of the checker's pass that the plug-in read
    std::vector<char> dropped;  ///< per entry of the pass: a later duplicate the table dropped
    std::size_t winners = 0;    ///< entries of the pass that are the table's own
    bool sameEntries = true;    ///< every entry of the pass is in the table as the pass read it
};

// Sets the plug-in's table against the checker's pass: which entries the table dropped (each a
// duplicate-key finding) and which it keeps, and whether the two read the same entries. When the
// plug-in's parser gave up (its document tree refuses what a SAX pass reads through), the plug-in
// has no document and no entries, whatever the pass read.
template <class Traits>
Agreement matchEntries(const MappingRules& rules, const typename Traits::Table& table,
                       const ScanResult& scan, bool noDocument, const std::string& display,
                       std::vector<Finding>& findings) {
    Agreement agreement;
    agreement.entryCount = noDocument ? 0 : scan.entries.size();
    agreement.dropped.assign(scan.entries.size(), 0);
    for (std::size_t i = 0; i < agreement.entryCount; ++i) {
        const ScannedEntry& entry = scan.entries[i];
        const auto* found = table.find(Traits::key(entry.text, entry.number));
        if (found == nullptr || found->filePosition > i) {
            agreement.sameEntries = false;
            continue;
        }
        if (found->filePosition == i) {
            ++agreement.winners;
            agreement.sameEntries = agreement.sameEntries && found->value == entry.state;
            continue;
        }
        agreement.dropped[i] = 1;
        const ScannedEntry& winner = scan.entries[found->filePosition];
        std::string readAs;
        if (!entry.numberText.empty())
            readAs = ", event_id " + inQuotes(entry.numberText) + " read as " +
                     std::to_string(entry.number);
        const std::string states = found->value == entry.state
                                       ? "same state " + std::to_string(found->value)
                                       : "state " + std::to_string(found->value) + ", never " +
                                             std::to_string(entry.state);
        findings.push_back({display, entry.position.line, entry.position.column, Severity::Warning,
                            "duplicate-key",
                            "duplicate key " + keyText(rules, entry.text, entry.number) + readAs +
                                ": dropped, the entry at line " +
                                std::to_string(winner.position.line) + " wins (" + states + ")"});
    }
    return agreement;
}

// The pass's own findings about single entries; those about the state of an entry that the
// table dropped are left out, since that state is never answered.
void passOnEntryFindings(const ScanResult& scan, const Agreement& agreement,
                         const std::string& display, std::vector<Finding>& findings) {
    for (const ScanFinding& finding : scan.findings) {
        if (finding.aboutState && finding.entry >= 0 &&
            agreement.dropped[static_cast<std::size_t>(finding.entry)] != 0)
            continue;
        findings.push_back({display, finding.position.line, finding.position.column,
                            finding.severity, finding.kind, finding.message});
    }
}

// When the two readings differ, the findings cannot be trusted; so says one error.
template <class Table>
void reportMismatch(const Table& table, const ScanResult& scan, const Agreement& agreement,
                    const std::vector<SourcePosition>& pluginMessages, const std::string& display,
                    std::vector<Finding>& findings) {
    const bool sameMessages =
        scan.messages.size() == pluginMessages.size() &&
        std::equal(scan.messages.begin(), scan.messages.end(), pluginMessages.begin(),
                   [](const ParseMessage& own, const SourcePosition& printed) {
                       return own.position.line == printed.line &&
                              own.position.column == printed.column;
                   });
    if (agreement.sameEntries && agreement.winners == table.size() && sameMessages)
        return;
    findings.push_back({display, 0, 0, Severity::Error, "checker-mismatch",
                        "the checker read this file differently from the plug-in (" +
                            plural(table.size(), "entry", "entries") + " in the plug-in's table, " +
                            std::to_string(agreement.winners) + " found by the checker; " +
                            plural(pluginMessages.size(), "parse message", "parse messages") +
                            " against " + std::to_string(scan.messages.size()) +
                            "): the findings for this file may be wrong"});
}

// The lines of `lines` (ascending) as runs of consecutive lines, at most five of them named:
// " (lines 4 to 9, 12 and 3 more)". A block the decoder drops holds many entries.
std::string lostLineRuns(const std::vector<std::uint64_t>& lines) {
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
    std::string text = one ? " (line " : " (lines ";
    const std::size_t shown = std::min<std::size_t>(runs.size(), 5);
    for (std::size_t i = 0; i < shown; ++i)
        text += (i == 0 ? "" : i + 1 == shown && shown == runs.size() ? " and " : ", ") + runs[i];
    if (shown < runs.size())
        text += " and " + std::to_string(runs.size() - shown) + " more";
    return text + ")";
}

std::string positionText(const SourcePosition& at) {
    return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

// The parser's messages as findings. A bad UTF-8 byte is reported where the parser's decoding
// block began; a finding of its own stands at the byte beside the parser's message, and says
// where the parser stopped.
void reportParseMessages(const ScanResult& scan, const std::string& display,
                         std::vector<Finding>& findings) {
    const InvalidUtf8* const badByte = scan.invalidUtf8 ? &*scan.invalidUtf8 : nullptr;
    for (const ParseMessage& message : scan.messages) {
        if (badByte != nullptr && message.position.line == scan.fatalPosition.line &&
            message.position.column == scan.fatalPosition.column) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(badByte->byte));
            findings.push_back({display, badByte->position.line, badByte->position.column,
                                message.severity, "invalid-utf8",
                                std::string("invalid UTF-8: byte ") + byte +
                                    " here; the parser reports it at " +
                                    positionText(scan.fatalPosition) +
                                    ", where the block of text it was decoding begins"});
        }
        findings.push_back({display, message.position.line, message.position.column,
                            message.severity, "parse-error", Norvik::Text::toUtf8(message.text),
                            message.level});
    }
}

// Where the reading stopped and what was lost after that point; or, when nothing stopped it and
// the table is empty, that there are no entries.
void reportWhereReadingStopped(const MappingRules& rules, bool tableEmpty, const ScanResult& scan,
                               const std::optional<std::string>& pluginFailure,
                               std::size_t entryCount, const std::string& display,
                               std::vector<Finding>& findings) {
    const bool noDocument = scan.threw || pluginFailure.has_value();
    const InvalidUtf8* const badByte = scan.invalidUtf8 ? &*scan.invalidUtf8 : nullptr;
    const std::string stopsAt = badByte != nullptr ? positionText(scan.fatalPosition) : "";
    const SourcePosition stop = badByte != nullptr ? badByte->position : scan.fatalPosition;
    const std::string lostLines = badByte != nullptr && !scan.answerLinesAfterFatal.empty()
                                      ? lostLineRuns(scan.answerLinesAfterFatal)
                                      : std::string();

    const std::string noEntries =
        std::string(rules.question) + " answers only state 0 (" + std::string(rules.none) + ")";
    if (noDocument) {
        const std::string& reason = pluginFailure ? *pluginFailure : scan.exceptionText;
        std::string why = reason.empty() ? "" : " (" + reason + ")";
        findings.push_back({display, 0, 0, Severity::Error, "parser-failure",
                            "the parser gave up" + why +
                                ": the plug-in gets no document and reads no entries, " +
                                noEntries});
    } else if (scan.fatal && !scan.rootStarted && !scan.encoding.empty() &&
               !Norvik::Xml::encodingReadable(scan.encoding)) {
        findings.push_back(
            {display, stop.line, stop.column, Severity::Error, "encoding-unavailable",
             "the encoding " + scan.encoding + " is not available on this platform (" +
                 Support::platformName() +
                 "): the parser cannot read the file, so no entries are read and " + noEntries});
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
    } else if (!scan.fatal && tableEmpty) {
        findings.push_back(
            {display, 0, 0, Severity::Note, "no-entries", "no answer entries: " + noEntries});
    }
}

// The host asks a question for its state count and then gets a state that may be no state of
// it: the count is the table's size plus one, whatever numbers the entries hold. Fills in the
// summary's counts on the way.
template <class Table>
void checkStates(const MappingRules& rules, const Table& table, const ScanResult& scan,
                 const std::string& display, FileSummary& summary, std::vector<Finding>& findings) {
    summary.distinctKeys = table.size();
    summary.stateCount = static_cast<std::int64_t>(table.size()) + 1;
    std::int64_t highest = 0;
    for (const auto& entry : table) {
        highest = std::max<std::int64_t>(highest, entry.value);
        if (entry.value < summary.stateCount)
            continue;
        SourcePosition at{0, 0};
        if (entry.filePosition < scan.entries.size())
            at = scan.entries[entry.filePosition].position;
        findings.push_back({display, at.line, at.column, Severity::Error, "state-out-of-range",
                            "state " + std::to_string(entry.value) + " is beyond the " +
                                std::to_string(summary.stateCount) + " states that " +
                                rules.question + " has (0 to " +
                                std::to_string(summary.stateCount - 1) +
                                ", one per distinct key and 0 for none): the host gets a state "
                                "the question does not have"});
    }
    summary.statesUsed = highest + 1;
}

// Reads the file with the plug-in's own reader (capturing the parse lines it prints) and with
// the checker's pass, and reports what the plug-in makes of it.
template <class Traits>
void checkWith(const MappingRules& rules, const std::u16string& fileName,
               Norvik::Xml::XmlFileBytes& bytes, const std::string& display, FileSummary& summary,
               std::vector<Finding>& findings) {
    Support::StdoutRedirect capture;
    typename Traits::Table table;
    std::optional<std::string> failure;
    try {
        table = Traits::read(fileName);
    } catch (const Norvik::Xml::XmlParseFailure& parseFailure) {
        failure = Norvik::Text::toUtf8(parseFailure.reason());
    }
    std::vector<SourcePosition> printed;
    for (const Support::ParseLine& line : Support::readParseLines(capture.stop()))
        printed.push_back({line.line, line.column});
    const ScanResult scan = scanMappingFile(rules.kind, bytes);

    const bool noDocument = scan.threw || failure.has_value();
    const Agreement agreement =
        matchEntries<Traits>(rules, table, scan, noDocument, display, findings);
    findCaseTwins(table, scan, display, findings);
    passOnEntryFindings(scan, agreement, display, findings);
    reportParseMessages(scan, display, findings);
    reportWhereReadingStopped(rules, table.empty(), scan, failure, agreement.entryCount, display,
                              findings);
    reportMismatch(table, scan, agreement, printed, display, findings);
    summary.entriesRead = agreement.entryCount;
    checkStates(rules, table, scan, display, summary, findings);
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

const char* parserLevelName(ParserLevel level) {
    switch (level) {
    case ParserLevel::None:
        break;
    case ParserLevel::Warning:
        return "warning";
    case ParserLevel::Error:
        return "error";
    case ParserLevel::FatalError:
        return "fatal error";
    }
    return "";
}

std::string parserLevelNote(ParserLevel level) {
    if (level == ParserLevel::None)
        return {};
    return std::string("the parser's ") + parserLevelName(level) +
           (level == ParserLevel::FatalError ? ": it reads no further" : ": it reads on");
}

std::u16string mappingFileName(const std::u16string& modelFile, MappingKind kind) {
    return Norvik::Mapping::mappingFileName(Norvik::Mapping::modelBaseNameOf(modelFile), kind);
}

FileSummary checkMappingFile(MappingKind kind, const std::u16string& fileName,
                             std::vector<Finding>& findings) {
    const MappingRules& rules = rulesOf(kind);
    FileSummary summary;
    summary.file = Norvik::Text::toUtf8(fileName);
    summary.question = std::string(rules.question);
    const std::size_t first = findings.size();

    Reading reading = readFile(rules, fileName, summary.file, summary, findings);
    if (reading.ok) {
        Norvik::Mapping::withKindTraits(kind, [&](auto traits) {
            checkWith<decltype(traits)>(rules, fileName, reading.bytes, summary.file, summary,
                                        findings);
        });
        const std::string_view content(reading.bytes.data(), reading.bytes.size() - 1);
        if (std::optional<Finding> encoding =
                checkEncoding(content, summary.file, summary.entriesRead))
            findings.push_back(std::move(*encoding));
    }

    const auto begin = findings.begin() + static_cast<std::ptrdiff_t>(first);
    std::stable_sort(begin, findings.end(), [](const Finding& a, const Finding& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    for (auto it = begin; it != findings.end(); ++it) {
        if (it->severity == Severity::Error)
            ++summary.errors;
        else if (it->severity == Severity::Warning)
            ++summary.warnings;
        else
            ++summary.notes;
    }
    return summary;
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
        if (!finding.acceptedBy.empty())
            continue;
        if (finding.severity == Severity::Error ||
            (warningsAreErrors && finding.severity == Severity::Warning))
            return 1;
    }
    return 0;
}

} // namespace Tshost::Check
