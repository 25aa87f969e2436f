#pragma once

// Checks the three mapping files of a model the way the plug-in reads them and reports every
// entry that the plug-in will read differently from what its author meant.

#include "FileStatus.h"
#include "FindingKinds.h"
#include "MappingRules.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tshost::Check {

enum class Severity { Note, Warning, Error };

/// "note", "warning" or "error".
const char* severityName(Severity severity);

/// The level the parser gave one of its messages; the plug-in's parse lines do not tell them
/// apart. None for a finding of the checker's own.
enum class ParserLevel { None, Warning, Error, FatalError };

/// "warning", "error" or "fatal error"; empty for None.
const char* parserLevelName(ParserLevel level);

/// What a report adds after a parser's message: its level and whether the parser read on, such
/// as "the parser's fatal error: it reads no further"; empty for None.
std::string parserLevelNote(ParserLevel level);

/// One problem, compiler-style. Line and column are 1-based; 0 means the file as a whole.
struct Finding {
    std::string file; ///< the mapping file's path as the plug-in forms it, UTF-8
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    Severity severity = Severity::Note;
    FindingKind kind;    ///< reports print it by `nameOf`
    std::string message; ///< UTF-8, lower-case, names the consequence
    /// For a parse-error: the parser's own level, which the severity alone does not say.
    ParserLevel parserLevel = ParserLevel::None;
    /// The key attributes of the entry it concerns, as written ("MF-500", "SPOOLER, 99"); empty
    /// for a finding about a file. Set by `markAccepted`.
    std::string key{};
    /// "comment" or "baseline" when the finding is accepted as deliberate, empty otherwise.
    std::string acceptedBy{};
};

/// What was read from one mapping file.
struct FileSummary {
    std::string file;                        ///< UTF-8
    std::string question;                    ///< "WHAT_PRODUCT", "WHAT_EVENT" or "WHAT_EEC"
    FileStatus status = FileStatus::Missing; ///< Missing too for a file never met
    std::size_t entriesRead = 0;  ///< `answer` entries the plug-in takes, duplicates included
    std::size_t distinctKeys = 0; ///< entries in the plug-in's table
    /// States the question needs for the answers in the table: 0 up to the highest one.
    std::int64_t statesUsed = 1;
    /// The question's state count as the plug-in answers it: the distinct keys and one for 0.
    std::int64_t stateCount = 1;
    std::size_t errors = 0;
    std::size_t warnings = 0;
    std::size_t notes = 0;
    std::size_t accepted = 0; ///< findings accepted as deliberate, counted apart from the above
};

/// The findings of one model, sorted by file (in the plug-in's order) and position.
struct CheckReport {
    std::string model; ///< UTF-8
    std::vector<FileSummary> files;
    std::vector<Finding> findings;
};

/// The mapping file of `kind` for the model file `modelFile`, named as the plug-in names it.
std::u16string mappingFileOfModel(const std::u16string& modelFile,
                                  Norvik::Mapping::MappingKind kind);

struct MappingAccount;
struct FileAccess;

/// Makes check's findings of `account`, whose file was met as `access` and holds `content`
/// (empty when it was not read), and counts them in its summary.
void addFindings(MappingAccount& account, const FileAccess& access, std::string_view content);

/// Checks one mapping file and appends its findings (sorted by position) to `findings`.
FileSummary checkMappingFile(Norvik::Mapping::MappingKind kind, const std::u16string& fileName,
                             std::vector<Finding>& findings);

/// Checks the three mapping files of `modelFile`. Needs the XML parser library initialised.
/// Writes nothing to standard output: the parser's problems become findings, not parse lines.
CheckReport checkModel(const std::u16string& modelFile);

/// 1 when the report has an error (or, with `warningsAreErrors`, a warning) that is not
/// accepted, 0 otherwise.
int exitStatusOf(const CheckReport& report, bool warningsAreErrors);

} // namespace Tshost::Check
