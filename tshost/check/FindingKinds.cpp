/*
 * Keeps one constant table with the name, scope, severity text, title and explanation of each
 * finding kind, and answers look-ups on it. From a kind to its row the table is indexed by the
 * enumeration's value, which a compile-time check of the row order makes possible; from a name to
 * a kind it is searched row by row. The printed list and the help links are built from the same
 * rows, so a changed name shows up in all of them at once.
 */
#include "FindingKinds.h"

#include "CheckText.h"
#include "common/StringFunctions.h"
#include "support/NearName.h"

#include <algorithm>
#include <vector>

namespace Tshost::Check {

namespace {

// Row by row in the enumeration's order, so that a kind is its own row's index.
constexpr std::array<KindDescription, kFindingKindCount> kKinds = {{
    {FindingKind::DuplicateKey, "duplicate-key", KindScope::Entry, "warning", "Duplicate key",
     "Two entries have the same key. The plug-in keeps the first one in the file and drops "
     "the others without a word, so their states are never answered. Remove the later "
     "entry or give it its own key."},
    {FindingKind::CaseTwin, "case-twin", KindScope::Entry, "warning",
     "Product class that differs only in case",
     "Product classes are compared ignoring ASCII case, and the walk stops at the first "
     "class in table order (by UTF-16 code units, upper case first) that matches. Of two "
     "classes that differ only in case, the later one never answers. Keep one of them."},
    {FindingKind::StateZero, "state-zero", KindScope::Entry, "warning", "State 0 in an entry",
     "State 0 means none. The plug-in answers it, but writes a warning to the host log on "
     "every look-up that meets the entry. Give the entry a state of 1 or more."},
    {FindingKind::StateNegative, "state-negative", KindScope::Entry, "error", "Negative state",
     "A negative state is no state of the question; the host gets a state it does not have. "
     "Use a state between 1 and the question's state count minus 1."},
    {FindingKind::StateOutOfRange, "state-out-of-range", KindScope::Entry, "error",
     "State the question does not have",
     "A question has one state per distinct key plus 0 for none; a state below 0, or at or "
     "beyond that count, is no state of the question, and the host gets a state it does not "
     "have. Number the states from 1 up."},
    {FindingKind::StateMissing, "state-missing", KindScope::Entry, "warning", "Missing state",
     "An entry without a state attribute answers 0, which means none and logs a warning on "
     "every look-up that meets it. Add the state."},
    {FindingKind::NumberFormat, "number-format", KindScope::Entry, "warning",
     "Number that is not a plain decimal integer",
     "event_id and state are read as C's atoi reads them: leading white space and a sign, "
     "then decimal digits up to the first other character, and 0 when there is none. Write "
     "the number in plain decimal digits."},
    {FindingKind::KeyMissing, "key-missing", KindScope::Entry, "warning", "Missing key attribute",
     "An entry without a key attribute is stored under the empty key (or event id 0), which "
     "almost no host parameter matches. Add the attribute; check its spelling."},
    {FindingKind::KeyWhiteSpace, "key-white-space", KindScope::Entry, "warning",
     "Key with surrounding white space",
     "The plug-in keeps a key exactly as written, so a key with leading or trailing white "
     "space never matches the parameter without it. Remove the white space."},
    {FindingKind::EecComma, "eec-comma", KindScope::Entry, "warning",
     "Extended error code with a comma",
     "The code is cut out of EventData up to the first comma after EC=, so a code that "
     "holds a comma is never found. Remove the comma from the code."},
    {FindingKind::UnknownAttribute, "unknown-attribute", KindScope::Entry, "warning",
     "Unknown attribute",
     "The plug-in reads only the key attributes and state of an answer element and ignores "
     "any other attribute; a misspelt one leaves its value unread. Correct or remove it."},
    {FindingKind::RootName, "root-name", KindScope::File, "warning", "Unexpected root element",
     "The root element has another name than the file's usual one. The plug-in does not "
     "check it and reads its answer children all the same, but the file may not be the one "
     "meant."},
    {FindingKind::AnswerLookAlike, "answer-look-alike", KindScope::Element, "warning",
     "Element that is nearly an answer",
     "Only elements named answer exactly, without a prefix, are entries; this one differs in "
     "case, spelling or prefix and is ignored. Rename it answer."},
    {FindingKind::NestedAnswer, "nested-answer", KindScope::Element, "warning",
     "Answer that is not a direct child of the root",
     "Only answer elements directly under the root element are entries; one inside another "
     "element is ignored. Move it up to the root."},
    {FindingKind::IgnoredElement, "ignored-element", KindScope::Element, "note",
     "Element that is not an entry",
     "An element that is not named answer is ignored, with everything inside it."},
    {FindingKind::AnswerNode, "answer-node", KindScope::Entry, "warning",
     "Processing instruction named answer",
     "A processing instruction named answer is read as an entry without attributes: the "
     "empty key with state 0. Remove it."},
    {FindingKind::MisnamedModel, "misnamed-model", KindScope::File, "warning",
     "Model whose mapping files are named otherwise",
     "None of the model's three mapping files exists, but files whose names differ only in "
     "case, or other models' mapping files, lie beside it. The plug-in opens the names it "
     "forms from the model's name exactly, so every question answers only 0. Rename the "
     "model or the files."},
    {FindingKind::MisnamedFile, "misnamed-file", KindScope::File, "warning",
     "Missing mapping file with a look-alike",
     "The mapping file does not exist, but a file whose name differs only in case, or "
     "another model's mapping file of the same kind with a name close to it, lies beside "
     "it. The plug-in opens the name it forms exactly, so the question answers only 0. "
     "Rename the file or the model."},
    {FindingKind::EncodingMismatch, "encoding-mismatch", KindScope::File, "warning or error",
     "Bytes that disagree with the declared encoding",
     "The file's byte-order mark or bytes do not match the encoding its XML declaration "
     "names, so the parser reads other text than was written, or stops. Save the file in "
     "the declared encoding, or declare the one it is in."},
    {FindingKind::EncodingUnavailable, "encoding-unavailable", KindScope::File, "error",
     "Encoding that this platform cannot read",
     "The file's declaration names an encoding for which the parser on this platform has no "
     "converter, so it reads nothing of the file and the question answers only 0. Save the "
     "file in an encoding that every platform reads, such as UTF-8, and declare that one."},
    {FindingKind::InvalidUtf8, "invalid-utf8", KindScope::File, "error", "Invalid UTF-8",
     "A byte that is not UTF-8 in a file read as UTF-8 stops the parser; it reports the "
     "error where the block of text it was decoding began, so entries before the byte are "
     "lost too. Save the file as UTF-8, or declare its encoding."},
    {FindingKind::ParseError, "parse-error", KindScope::File, "error or warning",
     "XML parse problem",
     "The parser's own message. After an error the plug-in keeps the entries read before "
     "it and reads nothing after it."},
    {FindingKind::ContentStopsEarly, "content-stops-early", KindScope::File, "error",
     "Entries lost after a parse error",
     "The parser stopped before the end of the file: the plug-in keeps the entries before "
     "that point, and the answer elements after it are lost. Mend the error at that line."},
    {FindingKind::ParserFailure, "parser-failure", KindScope::File, "error", "Parser that gave up",
     "The parser ended with an exception: the plug-in gets no document and reads no "
     "entries, so the question answers only 0."},
    {FindingKind::NoEntries, "no-entries", KindScope::File, "note", "No entries",
     "The file holds no answer entries, so the question answers only 0."},
    {FindingKind::FileMissing, "file-missing", KindScope::File, "note", "Missing mapping file",
     "The mapping file does not exist, so the question answers only 0. That is fine for a "
     "model that does not use the question."},
    {FindingKind::FileUnreadable, "file-unreadable", KindScope::File, "error",
     "Mapping file that cannot be read",
     "The mapping file is there but cannot be read (a folder, no read permission, too "
     "long), so the question answers only 0, silently."},
    {FindingKind::UnusedAccept, "unused-accept", KindScope::File, "warning",
     "Accept comment that accepts nothing",
     "A \"tshost: accept\" comment names a kind that no finding of the entry after it has, "
     "or a name that is no kind at all, so it accepts nothing and would hide a later "
     "finding of that kind unseen. Remove the name, or correct a misspelt one."},
    {FindingKind::UnusedBaseline, "unused-baseline", KindScope::File, "note",
     "Baseline line that matches no finding",
     "A line of the baseline names a file, kind and key that no finding has any more: the "
     "mistake was mended, or the finding is keyed otherwise now. Write the baseline again "
     "with --write-baseline to drop it."},
}};

// A kind that stands at another row, or a row left out, would give a finding another kind's
// name, and a baseline or accept comment that names it would accept the wrong findings.
constexpr bool eachKindAtItsOwnRow() {
    // A row left out in the middle moves the later ones up, so the first row after the gap already
    // fails: with row 3 gone, index 3 holds kind 4. Rows missing at the end are filled with empty
    // values, which the test for an empty name catches. Two rows with the same name are not
    // noticed here, so a new row needs a name that no other has, or findingKindNamed would return
    // only the first.
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        if (static_cast<std::size_t>(kKinds[i].kind) != i || kKinds[i].name.empty())
            return false;
    }
    return true;
}
// Evaluated while compiling, so a misplaced row stops the build instead of giving wrong names at
// run time. When a kind is put in the middle of the enumeration, its row has to go in at the same
// place in the table.
static_assert(eachKindAtItsOwnRow(),
              "kKinds must hold one row per kind, in the enumeration's order");

} // namespace

// Hands out the table itself and not a copy. It is a constant that lasts as long as the program,
// so callers may keep references to its rows and views of their text.
const std::array<KindDescription, kFindingKindCount>& findingKinds() {
    return kKinds;
}

// The index is not checked against the size, so the kind must be one of the enumeration's own
// values and not a number cast to the type. The order of the rows, asserted above, is what makes
// this the right description.
const KindDescription& descriptionOf(FindingKind kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

// This name is more than a label: baselines and accept comments refer to a kind by it, and
// helpUriOf builds the link from it. Renaming a kind therefore leaves existing baselines, comments
// and links pointing at a name that findingKindNamed no longer knows.
std::string_view nameOf(FindingKind kind) {
    return descriptionOf(kind).name;
}

// The comparison is exact and heeds case: "state-zero" gives StateZero, "State-Zero" gives
// nothing. Empty text gives nothing either, since the assertion above rules out a row without a
// name.
std::optional<FindingKind> findingKindNamed(std::string_view name) {
    for (const KindDescription& kind : kKinds) {
        if (kind.name == name)
            return kind.kind;
    }
    return std::nullopt;
}

// Meant for a name that findingKindNamed did not find, to offer a likely one in its place. The
// list holds only views of the names in the table, which outlive it.
std::optional<FindingKind> nearestFindingKind(std::string_view name) {
    std::vector<std::string_view> names;
    for (const KindDescription& kind : kKinds)
        names.push_back(kind.name);
    // Going back through the exact look-up turns the suggested name into its kind. If the search
    // hands back text that is no kind's name, empty text included, the result is nothing, so
    // callers must be ready for no suggestion.
    return findingKindNamed(Support::nearestName(name, names));
}

// Goes over the table twice, because the width of a column is known only after every row has been
// measured. The widths follow the table, so a new kind with a longer name needs no change here.
std::string listOfKinds() {
    std::size_t nameWidth = 0;
    std::size_t severityWidth = 0;
    for (const KindDescription& kind : kKinds) {
        nameWidth = std::max(nameWidth, kind.name.size());
        severityWidth = std::max(severityWidth, kind.severity.size());
    }
    std::string list;
    for (const KindDescription& kind : kKinds) {
        // Each column is padded to its widest text plus two spaces. The longest name,
        // "encoding-unavailable", has 20 characters, so "state-zero" with 10 is followed by 20 -
        // 10 + 2 = 12 spaces. The longest severity text has 16, so "warning" is followed by 11,
        // and every title starts after 42 characters. The subtractions cannot go below zero, since
        // each width is the maximum over these same rows. The last line ends with a line break
        // too.
        list += "  " + std::string(kind.name) + std::string(nameWidth - kind.name.size() + 2, ' ') +
                std::string(kind.severity) +
                std::string(severityWidth - kind.severity.size() + 2, ' ') +
                std::string(kind.title) + "\n";
    }
    return list;
}

std::string documentationUri() {
    // The address is a macro that this file does not define, so it has to come from a header or
    // the build settings, as something that converts to a string; without it the file does not
    // compile.
    return TSHOST_README_URL;
}

// Adds a fragment made of "kind-" and the kind's name, so StateZero ends in "#kind-state-zero".
// The link reaches the right passage only while the document has an anchor spelt the same way, so
// a renamed or added kind needs its anchor there as well.
std::string helpUriOf(FindingKind kind) {
    return documentationUri() + "#kind-" + std::string(nameOf(kind));
}

} // namespace Tshost::Check
