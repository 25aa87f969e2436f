#pragma once

// Why one case gets the states it gets: check's account of each of the model's three mapping
// files (read once, with the plug-in's own reader and with positions),
// and each question's look-up done again on that reading with the plug-in's own code, with the
// entries it met on the way and what the account knows of the entries it did not meet.

#include "mapping/MappingFormat.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Tshost::Check {
struct MappingAccount;
} // namespace Tshost::Check

namespace Tshost::Explain {

/// One host parameter of the case, in the order the host gives them.
struct CaseParameter {
    std::u16string name;
    std::u16string value;
};

/// What the extended-error-code leaf cuts out of EventData.
struct CodeRead {
    std::string code;    ///< UTF-8; empty when there is no marker or no comma after it
    bool marker = false; ///< "EC=" is there
    bool comma = false;  ///< a comma follows the marker
};

/// One part of a look-up key: the parameter it comes from and what the plug-in makes of it.
struct KeyPart {
    std::string parameter; ///< "ProductClass", "SourceId", "EventId" or "EventData"
    bool given = false;
    std::string value; ///< as given, UTF-8
    /// For EventId: the number the plug-in reads.
    std::optional<std::int32_t> number;
    /// For EventData: the code the plug-in cuts out.
    std::optional<CodeRead> code;
};

/// A mapping-file entry that the explanation refers to.
struct EntryReference {
    std::string file;       ///< UTF-8
    std::uint64_t line = 0; ///< 0 when the checker's pass could not place it
    std::string key;        ///< as `keyText` writes it
    std::int32_t state = 0;
    std::string differs; ///< for a near key: how it differs from the key looked up
};

/// Why a question got no entry, or what is wrong with its file, or why an entry that seems to
/// answer does not.
struct Reason {
    std::string kind;       ///< stable: "no-such-key", "no-marker", "no-comma", "file-missing", ...
    std::string message;    ///< UTF-8, lower-case
    std::uint64_t line = 0; ///< the line of the element it is about; 0 for none
};

/// One message of the parser, which the plug-in printed as a parse line, with the level the
/// parser gave it.
struct ParserMessage {
    std::string at;      ///< "FILE:LINE:COLUMN", UTF-8
    std::string level;   ///< "warning", "error" or "fatal error"
    std::string message; ///< the parser's own words, UTF-8
};

/// One question of the case, explained.
struct QuestionExplanation {
    Norvik::Mapping::MappingKind kind;
    std::string question; ///< "WHAT_PRODUCT"
    std::string file;     ///< the mapping file as the plug-in names it, UTF-8
    std::vector<KeyPart> key;
    /// The key as the table is searched for it, as `keyText` writes it.
    std::string lookedUp;
    /// The state count as the plug-in answers it: the table's distinct keys plus one.
    std::int64_t stateCount = 1;
    /// The state the look-up gives on this reading.
    std::int32_t state = 0;
    std::optional<EntryReference> answer;
    /// Answer-0 entries that the product walk passed before it stopped (the one that answered
    /// included); each is a warning in the host log.
    std::vector<EntryReference> passedAnswerZero;
    std::vector<EntryReference> nearKeys;
    std::vector<Reason> reasons;
    /// The parse lines of the question's mapping file, in file order.
    std::vector<ParserMessage> parseLines;
};

/// Explains the question of `account`'s file for the case `parameters`, on that account's
/// reading: for one file, as an editor holds it.
QuestionExplanation explainQuestion(const Check::MappingAccount& account,
                                    const std::vector<CaseParameter>& parameters);

/// Explains each question of the case `parameters` on the mapping files of `modelFile`, the
/// model whose files the plug-in reads (the tool's `modelUsed`: a ModelNetFile among the case's
/// parameters replaces the model given first, as the plug-in takes the last value). Each mapping
/// file's account is made on a thread of its own while `alongside`, when given, runs on the calling
/// thread (explain runs the case through the plug-in meanwhile). Needs the XML parser library
/// initialised for the whole call; writes nothing to standard output.
std::vector<QuestionExplanation> explainCase(const std::u16string& modelFile,
                                             const std::vector<CaseParameter>& parameters,
                                             const std::function<void()>& alongside = {});

} // namespace Tshost::Explain
