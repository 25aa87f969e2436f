/*
 * Turns what one parse of a mapping file has established into findings, each with a place, a
 * severity and a text, and into the counts of the file's summary. The centre is addFindings, which
 * the account's maker calls last, once scan, table and standings are filled: it branches on how
 * the file was met, lets describeReading run the separate reporters over a file that was read,
 * then sorts and counts. The reporters share one vector and append to it, so their order decides
 * how findings at the same place are ordered. checkMappingFile makes an account and hands on its
 * findings, checkModel does this for each kind of mapping file of a model, and exitStatusOf
 * reduces the report to a process status.
 */
#include "MappingCheck.h"

#include "CheckText.h"
#include "EncodingCheck.h"
#include "MappingAccount.h"
#include "MappingScan.h"
#include "MisnamedFiles.h"
#include "common/StringFunctions.h"
#include "mapping/MappingKindTraits.h"
#include "mapping/ModelFiles.h"
#include "support/PlatformName.h"
#include "xml/XmlParserInput.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

using Norvik::Mapping::kAllMappingKinds;
using Norvik::Mapping::MappingKind;

namespace Tshost::Check {
namespace {

// What the account says of the entries that never answer: each later duplicate, dropped, and
// each product class that a case twin earlier in table order shadows.
void reportFates(const MappingRules& rules, const MappingAccount& account,
                 const std::string& display, std::vector<Finding>& findings) {
    const ScanResult& scan = account.scan;
    // When the parser gave up, entries may have been scanned but no table was built from them, so
    // they count as none. Otherwise standing holds one element per scanned entry, which is what
    // lets both be indexed by i below.
    const std::size_t entryCount = account.noDocument() ? 0 : scan.entries.size();
    for (std::size_t i = 0; i < entryCount; ++i) {
        const EntryStanding& standing = account.standing[i];
        if (standing.fate == EntryFate::InTable)
            continue;
        const ScannedEntry& entry = scan.entries[i];
        // The winner is -1 only for InTable, which was skipped above, so the cast gets a real
        // position in the file.
        const ScannedEntry& winner = scan.entries[static_cast<std::size_t>(standing.winner)];
        // A winner that answers 3 over an entry that holds 5 gives "state 3, never 5"; when both
        // hold 3 it is "same state 3", which tells the reader that the lost entry changes nothing.
        const std::string states = standing.winnerState == entry.state
                                       ? "same state " + std::to_string(entry.state)
                                       : "state " + std::to_string(standing.winnerState) +
                                             ", never " + std::to_string(entry.state);
        // A case twin's winner is the first in table order, which says nothing about the order in
        // the file, so the text names its line and the reason it wins. The shadowed entry is still
        // in the table, unlike a duplicate.
        if (standing.fate == EntryFate::CaseTwin) {
            findings.push_back({display, entry.position.line, entry.position.column,
                                Severity::Warning, FindingKind::CaseTwin,
                                "product class " + shown(entry.text) +
                                    " is never answered: " + shown(winner.text) + " (line " +
                                    std::to_string(winner.position.line) +
                                    ") differs only in case and comes first in table order, so "
                                    "it wins (" +
                                    states + ")"});
            continue;
        }
        std::string readAs;
        // Two event_id texts that are written differently can be read as the same number. Showing
        // the text beside the number read explains why such keys collide.
        if (!entry.numberText.empty())
            readAs = ", event_id " + inQuotes(entry.numberText) + " read as " +
                     std::to_string(entry.number);
        findings.push_back({display, entry.position.line, entry.position.column, Severity::Warning,
                            FindingKind::DuplicateKey,
                            "duplicate key " + keyText(rules, entry.text, entry.number) + readAs +
                                ": dropped, the entry at line " +
                                std::to_string(winner.position.line) + " wins (" + states + ")"});
    }
}

// The pass's own findings about single entries; those about the state of an entry that the
// table dropped are left out, since that state is never answered.
void passOnEntryFindings(const MappingAccount& account, const std::string& display,
                         std::vector<Finding>& findings) {
    for (const ScanFinding& finding : account.scan.findings) {
        // The test for a negative entry comes before the lookup because it guards the index: such
        // a finding belongs to no entry and is passed on. A case twin keeps its state findings,
        // since it is in the table and its state still counts in checkStates.
        if (finding.aboutState && finding.entry >= 0 &&
            account.standing[static_cast<std::size_t>(finding.entry)].fate == EntryFate::Duplicate)
            continue;
        findings.push_back({display, finding.position.line, finding.position.column,
                            finding.severity, finding.kind, finding.message});
    }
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
        // The message that belongs to the bad byte is recognised by standing exactly where the
        // fatal error does; messages from other places get just their ParseError finding. The
        // extra finding takes over the message's severity.
        if (badByte != nullptr && message.position.line == scan.fatalPosition.line &&
            message.position.column == scan.fatalPosition.column) {
            // The format writes four characters and the terminator, as in "0xE9", since an
            // unsigned char needs no more than two hexadecimal digits.
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(badByte->byte));
            findings.push_back({display, badByte->position.line, badByte->position.column,
                                message.severity, FindingKind::InvalidUtf8,
                                std::string("invalid UTF-8: byte ") + byte +
                                    " here; the parser reports it at " +
                                    positionText(scan.fatalPosition) +
                                    ", where the block of text it was decoding begins"});
        }
        // The parser's own level goes along with the finding here, apart from the severity, so
        // that it can be put into words by parserLevelNote.
        findings.push_back({display, message.position.line, message.position.column,
                            message.severity, FindingKind::ParseError,
                            Norvik::Text::toUtf8(message.text), message.level});
    }
}

// Where the reading stopped and what was lost after that point; or, when nothing stopped it and
// the table is empty, that there are no entries.
void reportWhereReadingStopped(const MappingRules& rules, bool tableEmpty, const ScanResult& scan,
                               const std::optional<std::string>& pluginFailure,
                               std::size_t entryCount, const std::string& display,
                               std::vector<Finding>& findings) {
    const InvalidUtf8* const badByte = scan.invalidUtf8 ? &*scan.invalidUtf8 : nullptr;
    const std::string stopsAt = badByte != nullptr ? positionText(scan.fatalPosition) : "";
    const SourcePosition stop = badByte != nullptr ? badByte->position : scan.fatalPosition;
    // Answers between the parser's stop and the bad byte are lost although they stand above the
    // finding, so their lines are spelled out in that case.
    const std::string lostLines = badByte != nullptr && !scan.answerLinesAfterFatal.empty()
                                      ? lineRuns(scan.answerLinesAfterFatal)
                                      : std::string();

    const std::string noEntries =
        std::string(rules.question) + " answers only state 0 (" + std::string(rules.none) + ")";
    // At most one branch applies, and the order matters. A parser that gave up leaves no document
    // whatever else the scan met, so it comes first; an unreadable encoding is a special case of
    // an error before the root and must be tested before the general one. A fatal error after the
    // root has ended matches no branch and is told by the parser's message alone.
    if (pluginFailure) {
        const std::string& reason = *pluginFailure;
        std::string why = reason.empty() ? "" : " (" + reason + ")";
        findings.push_back({display, 0, 0, Severity::Error, FindingKind::ParserFailure,
                            "the parser gave up" + why +
                                ": the plug-in gets no document and reads no entries, " +
                                noEntries});
    } else if (scan.fatal && !scan.rootStarted && !scan.encoding.empty() &&
               !Norvik::Xml::encodingReadable(scan.encoding)) {
        findings.push_back(
            {display, stop.line, stop.column, Severity::Error, FindingKind::EncodingUnavailable,
             "the encoding " + scan.encoding + " is not available on this platform (" +
                 Support::platformName() +
                 "): the parser cannot read the file, so no entries are read and " + noEntries});
    } else if (scan.fatal && !scan.rootStarted) {
        std::string why = scan.emptyFile ? "the file is empty"
                                         : "the error comes before the root element's start tag "
                                           "is complete";
        // This replaces the reason chosen above, because the finding stands at the byte and not
        // where the reading ended. A negative count is raised to 0 first, since the cast to an
        // unsigned type would turn it into a huge number.
        if (badByte != nullptr)
            why = "the parser stops at " + stopsAt +
                  ", before the root element's start tag is complete, so the " +
                  plural(static_cast<std::size_t>(
                             std::max<std::int64_t>(scan.answerTagsAfterFatal, 0)),
                         "answer element", "answer elements") +
                  lostLines + " are lost";
        findings.push_back({display, stop.line, stop.column, Severity::Error,
                            FindingKind::ContentStopsEarly,
                            "no entries are read: " + why +
                                (badByte != nullptr ? ", and " : ", so ") + noEntries});
    } else if (scan.fatal && !scan.rootEnded) {
        std::string lost;
        // With no answer tags after the stop, the text stays empty and the message ends without a
        // loss.
        if (scan.answerTagsAfterFatal > 0)
            lost = ", so the " +
                   plural(static_cast<std::size_t>(scan.answerTagsAfterFatal),
                          "answer element that follows", "answer elements that follow") +
                   lostLines + (scan.answerTagsAfterFatal == 1 ? " is" : " are") + " lost";
        const std::string kept =
            "the plug-in keeps the " + plural(entryCount, "entry", "entries") +
            (badByte != nullptr ? " before " + stopsAt + ", where the parser stops,"
                                : std::string(" before this point"));
        // When the file simply ends too early nothing can follow, so the lost part is left out.
        // Otherwise "here" is the finding's own place, and "there" the parser's earlier stop when
        // a bad byte moved the finding.
        findings.push_back(
            {display, stop.line, stop.column, Severity::Error, FindingKind::ContentStopsEarly,
             scan.fatalAtEnd ? "content stops early: the file ends before the root element <" +
                                   Norvik::Text::toUtf8(scan.rootName) + "> is closed, " + kept
                             : "content stops early: " + kept + " and reads nothing from " +
                                   (badByte != nullptr ? "there" : "here") + " on" + lost});
    } else if (!scan.fatal && tableEmpty) {
        // Line and column 0 mark a finding about the whole file. It is a note because the parse
        // went through and an empty table is a valid one.
        findings.push_back({display, 0, 0, Severity::Note, FindingKind::NoEntries,
                            "no answer entries: " + noEntries});
    }
}

// The host asks a question for its state count and then gets a state that may be no state of
// it: the count is the table's size plus one, whatever numbers the entries hold, and a negative
// state is none either. Fills in the summary's counts on the way.
template <class Table>
void checkStates(const MappingRules& rules, const Table& table, const MappingAccount& account,
                 const std::string& display, FileSummary& summary, std::vector<Finding>& findings) {
    const ScanResult& scan = account.scan;
    summary.distinctKeys = table.size();
    // Three distinct keys with the states 1, 2 and 5 give a state count of 4, so 0 to 3 are valid:
    // 3 passes and 5 is reported. Dropped duplicates add nothing to the count, while case twins
    // do, as they are in the table.
    summary.stateCount = static_cast<std::int64_t>(table.size()) + 1;
    // Starting from 0 accounts for the state that stands for no match, so an empty table, or one
    // with negative states alone, ends with one state used.
    std::int64_t highest = 0;
    for (const auto& entry : table) {
        highest = std::max<std::int64_t>(highest, entry.value);
        if (!account.stateOutOfRange(entry.value))
            continue;
        // The finding points at the state itself, not at the start of its entry, and falls back to
        // the whole file when the scan did not place that entry.
        SourcePosition at{0, 0};
        if (entry.filePosition < scan.entries.size())
            at = scan.entries[entry.filePosition].statePosition;
        findings.push_back(
            {display, at.line, at.column, Severity::Error, FindingKind::StateOutOfRange,
             "state " + std::to_string(entry.value) + " is not one of the " +
                 std::to_string(summary.stateCount) + " states that " + rules.question +
                 " has (0 to " + std::to_string(summary.stateCount - 1) +
                 ", one per distinct key and 0 for none): the host gets a state "
                 "the question does not have"});
    }
    // This is the highest state plus one, not a count of different states: with 1, 2 and 5 it is
    // 6. A value above stateCount therefore means that some state is out of range.
    summary.statesUsed = highest + 1;
}

// What the account of a file that was read says, finding by finding.
template <class Traits>
void describeReading(const MappingRules& rules, const MappingAccount& account, FileSummary& summary,
                     std::vector<Finding>& findings) {
    const typename Traits::Table& table = tableOf<Traits>(account);
    const std::string& display = summary.file;
    const std::size_t entryCount = account.noDocument() ? 0 : account.scan.entries.size();
    // The order shows in the result for findings at the same place: a duplicate key comes before
    // the scan's own remarks there, and the bad byte before the report of where the reading
    // stopped.
    reportFates(rules, account, display, findings);
    passOnEntryFindings(account, display, findings);
    reportParseMessages(account.scan, display, findings);
    reportWhereReadingStopped(rules, table.empty(), account.scan, account.pluginFailure, entryCount,
                              display, findings);
    // Duplicates are included here, whereas distinctKeys leaves them out. The encoding check in
    // addFindings reads this number afterwards.
    summary.entriesRead = entryCount;
    checkStates(rules, table, account, display, summary, findings);
}

} // namespace

// Error leaves the switch and shares the final return, which also gives a value outside the
// enumeration a name.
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

// None yields an empty string, for findings that do not come from the parser.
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

// A warning gives "the parser's warning: it reads on", a fatal error "the parser's fatal error: it
// reads no further"; None gives an empty text, so callers can test for that.
std::string parserLevelNote(ParserLevel level) {
    if (level == ParserLevel::None)
        return {};
    return std::string("the parser's ") + parserLevelName(level) +
           (level == ParserLevel::FatalError ? ": it reads no further" : ": it reads on");
}

std::u16string mappingFileOfModel(const std::u16string& modelFile, MappingKind kind) {
    return Norvik::Mapping::mappingFileNameFromBaseName(Norvik::Mapping::modelBaseNameOf(modelFile),
                                                        kind);
}

// To be called once per account, after its scan, table and standings are final: it appends
// findings and increments counts, so a second call would report and count everything twice. The
// content matters only for a file that was read.
void addFindings(MappingAccount& account, const FileAccess& access, std::string_view content) {
    const MappingRules& rules = rulesOf(account.kind);
    FileSummary& summary = account.summary;
    std::vector<Finding>& findings = account.findings;
    const std::string noEntries = std::string(rules.question) + " answers only state 0 (" +
                                  std::string(rules.none) + ") for this model";
    if (access.status == FileStatus::Missing) {
        // A look-alike beside it is a table saved under another name, which --werror must not
        // pass; with none, the model simply does not use the question.
        if (std::string lookAlike = misnamedFileMessage(account.fileName, account.kind);
            !lookAlike.empty())
            findings.push_back({summary.file, 0, 0, Severity::Warning, FindingKind::MisnamedFile,
                                "no such file, but " + std::move(lookAlike)});
        else
            findings.push_back({summary.file, 0, 0, Severity::Note, FindingKind::FileMissing,
                                "no such file: " + noEntries});
    } else if (access.status == FileStatus::Unreadable)
        findings.push_back({summary.file, 0, 0, Severity::Error, FindingKind::FileUnreadable,
                            access.why + ": the plug-in reads no entries, " + noEntries});
    if (access.status == FileStatus::Read) {
        Norvik::Mapping::withKindTraits(account.kind, [&](auto traits) {
            describeReading<decltype(traits)>(rules, account, summary, findings);
        });
        // Has to follow describeReading, which sets the number of entries read that is passed
        // here.
        if (std::optional<Finding> encoding =
                checkEncoding(content, summary.file, summary.entriesRead))
            findings.push_back(std::move(*encoding));
    }
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    // Counting waits until all findings are in, and each adds to exactly one count. Whether a
    // finding is accepted plays no part here.
    for (const Finding& finding : findings) {
        if (finding.severity == Severity::Error)
            ++summary.errors;
        else if (finding.severity == Severity::Warning)
            ++summary.warnings;
        else
            ++summary.notes;
    }
}

// The account arrives with its findings already sorted and counted, so they are moved behind those
// the caller has, without sorting across files. The XML parser library must be initialised, as
// accountOf requires.
FileSummary checkMappingFile(MappingKind kind, const std::u16string& fileName,
                             std::vector<Finding>& findings) {
    MappingAccount account = accountOf(kind, fileName);
    findings.insert(findings.end(), std::make_move_iterator(account.findings.begin()),
                    std::make_move_iterator(account.findings.end()));
    return account.summary;
}

// The report holds one summary per mapping kind, in the order of kAllMappingKinds, even for files
// that are missing. A misnamed model is a finding of the report itself and is in no file's counts,
// so the summaries can add up to one less than the findings.
CheckReport checkModel(const std::u16string& modelFile) {
    CheckReport report;
    report.model = Norvik::Text::toUtf8(modelFile);
    if (std::string misnamed = misnamedModelMessage(modelFile); !misnamed.empty())
        report.findings.push_back({report.model, 0, 0, Severity::Warning,
                                   FindingKind::MisnamedModel, std::move(misnamed)});
    for (const MappingKind kind : kAllMappingKinds)
        report.files.push_back(
            checkMappingFile(kind, mappingFileOfModel(modelFile, kind), report.findings));
    return report;
}

// Gives 1 at the first finding that counts as a failure, otherwise 0. Acceptance is tested before
// severity, so an accepted error does not fail the check either, and a note does not with or
// without warningsAreErrors.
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
