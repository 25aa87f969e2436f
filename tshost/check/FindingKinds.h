#pragma once

// The kinds of finding that `check` reports, each with a stable name, its severity and a text
// that says what it means and what to do: for the text report's "[kind]", for `--list-kinds`
// and the help, for reports that carry a rule per kind (SARIF), and for baselines, which key a
// finding by what its kind is about.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Tshost::Check {

/// What a finding is about. The order is that of `--list-kinds`, the README's table and a SARIF
/// log's rules.
enum class FindingKind {
    DuplicateKey,
    CaseTwin,
    StateZero,
    StateNegative,
    StateOutOfRange,
    StateMissing,
    NumberFormat,
    KeyMissing,
    KeyWhiteSpace,
    EecComma,
    UnknownAttribute,
    RootName,
    AnswerLookAlike,
    NestedAnswer,
    IgnoredElement,
    AnswerNode,
    MisnamedModel,
    MisnamedFile,
    EncodingMismatch,
    EncodingUnavailable,
    InvalidUtf8,
    ParseError,
    ContentStopsEarly,
    ParserFailure,
    NoEntries,
    FileMissing,
    FileUnreadable,
    UnusedAccept,
    UnusedBaseline, ///< the last: kFindingKindCount counts up to it
};

constexpr std::size_t kFindingKindCount = static_cast<std::size_t>(FindingKind::UnusedBaseline) + 1;

/// What a finding of a kind is about, which tells what keys it in a baseline.
enum class KindScope {
    File,    ///< the file (or model) as a whole, or a place in it that is no element
    Entry,   ///< an entry, keyed by its key attributes as written
    Element, ///< an element that is no entry, keyed by its start tag as written
};

struct KindDescription {
    FindingKind kind;      ///< the kind described: its row's index in the table
    std::string_view name; ///< the stable name that reports print, such as "duplicate-key"
    KindScope scope;
    std::string_view severity; ///< as findings of it are reported: "warning", "error or warning"
    std::string_view title;    ///< a few words: "Duplicate key"
    std::string_view help;     ///< what the plug-in does, and what to do about it
};

/// Every kind's description, in the order of the enumeration.
const std::array<KindDescription, kFindingKindCount>& findingKinds();

const KindDescription& descriptionOf(FindingKind kind);

/// The stable name of `kind`, as reports, baselines and accept comments write it.
std::string_view nameOf(FindingKind kind);

/// The kind named `name`; none for a name that no finding carries.
std::optional<FindingKind> findingKindNamed(std::string_view name);

/// The kind whose name is nearest to `name`, a misspelling of it; none when none is near.
std::optional<FindingKind> nearestFindingKind(std::string_view name);

/// The kinds as a table for a person: name, severity and title, one line each, aligned.
std::string listOfKinds();

/// Where the documentation of `kind` stands: the README's anchor for it, as an absolute URI.
std::string helpUriOf(FindingKind kind);

/// Where the tool's documentation stands, as an absolute URI.
std::string documentationUri();

} // namespace Tshost::Check
