#pragma once

// One account of a mapping file, made once per command from one parse: the plug-in's own parser
// builds the document and the plug-in's reader takes the table from it, while the checker,
// watching that parse, places every answer element and attribute; the two together say what the
// plug-in does with each. check's findings, explain's reasons and the warnings of run and batch
// are read from it.

#include "MappingCheck.h"
#include "MappingScan.h"
#include "mapping/MappingKindTraits.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Tshost::Check {

/// What the plug-in does with an entry that its reader takes.
enum class EntryFate {
    InTable,   ///< an entry of the table, found for its key
    Duplicate, ///< dropped: an entry earlier in the file has the same key
    CaseTwin,  ///< in the table but never answered: a class equal to it but for ASCII case comes
               ///< first in table order, and the product walk stops there
};

/// The fate of one entry of the scan, by its position in the file.
struct EntryStanding {
    EntryFate fate = EntryFate::InTable;
    /// The entry (its position in the file) that wins over this one; -1 for InTable.
    std::int64_t winner = -1;
    /// The state that the winner answers.
    std::int32_t winnerState = 0;
};

/// Whether a mapping file can be read at all, told as the plug-in's XML layer would meet it.
struct FileAccess {
    FileStatus status;
    std::string why; ///< for Unreadable: the reason, lower-case
};

/// The file at `fileName` as the plug-in's XML layer meets it, without reading its content.
FileAccess fileAccessOf(const std::u16string& fileName);

namespace AccountDetail {

template <std::size_t... At>
std::variant<
    typename Norvik::Mapping::MappingKindTraits<Norvik::Mapping::kAllMappingKinds[At]>::Search...>
    searchOfEachKind(std::index_sequence<At...>);

} // namespace AccountDetail

/// One kind's table as its leaf asks it, for any kind; the alternatives are in the order of
/// MappingKind.
using KindSearch = decltype(AccountDetail::searchOfEachKind(
    std::make_index_sequence<std::size(Norvik::Mapping::kAllMappingKinds)>{}));

/// The account of one mapping file.
struct MappingAccount {
    Norvik::Mapping::MappingKind kind = Norvik::Mapping::MappingKind::Product;
    std::u16string fileName;
    FileSummary summary;           ///< its status is that of `fileAccessOf`
    std::vector<Finding> findings; ///< check's findings, sorted by position
    ScanResult scan;               ///< every entry, ignored element and parse message, placed
    /// One per entry of the scan; empty when the file was not read.
    std::vector<EntryStanding> standing;
    /// The plug-in's table, as the leaf of `kind` asks it: the alternative of `kind`, empty when
    /// the file was not read.
    KindSearch search;
    /// Why the plug-in's parser gave up, when it did: the plug-in then has no document, whatever
    /// the parse met before.
    std::optional<std::string> pluginFailure;

    /// The line of the entry at `filePosition` in the file; 0 when the pass did not place it.
    std::uint64_t lineOf(std::uint32_t filePosition) const;
    /// Whether the plug-in got no document at all: its parser gave up.
    bool noDocument() const { return pluginFailure.has_value(); }
    /// Number of entries in the plug-in's table.
    std::size_t tableSize() const;
    /// Whether `state`, answered for an entry, is no state of the question: below 0, or at or
    /// above its state count.
    bool stateOutOfRange(std::int64_t state) const;
};

/// The plug-in's table in `account` as the leaf of `Traits`' kind asks it; `account` is of that
/// kind.
template <class Traits> const typename Traits::Search& searchOf(const MappingAccount& account) {
    return std::get<typename Traits::Search>(account.search);
}

/// The plug-in's table in `account`, of the kind of `Traits`.
template <class Traits> const typename Traits::Table& tableOf(const MappingAccount& account) {
    return searchOf<Traits>(account).table();
}

/// Reads and parses the mapping file of `kind` at `fileName` once and gives its account. Needs
/// the XML parser library initialised; writes no parse lines.
MappingAccount accountOf(Norvik::Mapping::MappingKind kind, const std::u16string& fileName);

/// The account of `content` as the mapping file of `kind` at `fileName`, as `accountOf` gives it
/// for a file that holds these bytes: for a text that an editor holds and has not saved.
MappingAccount accountOfBytes(Norvik::Mapping::MappingKind kind, const std::u16string& fileName,
                              std::string_view content);

} // namespace Tshost::Check
