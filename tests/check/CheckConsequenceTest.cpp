// Every kind of finding is shown together with what the plug-in itself then does with the same
// file: the composite collector is given the model, and its leaf is asked as a host asks it.

#include "CollectorTestSupport.h"
#include "PrintFindingKind.h"
#include "TestSupport.h"
#include "check/CheckText.h"
#include "check/MappingCheck.h"
#include "collectors/ProductEventEvidenceCollector.h"
#include "common/StringFunctions.h"
#include "mapping/MappingFormat.h"
#include "support/StdoutRedirect.h"
#include "xml/XmlFileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Norvik::Mapping::MappingKind;
using Tshost::Check::FileStatus;
using Tshost::Check::Finding;
using Tshost::Check::FindingKind;
using Tshost::Check::Severity;

/// One question put to the plug-in after the file is loaded.
struct Probe {
    // The pairs are set on the composite in this order, never on the leaf directly. The vector
    // must hold at least one pair, because the failure text prints parameters.back(), which is
    // undefined on an empty vector. Parameters stay set between the probes of one case, so a later
    // probe has to name each parameter it wants changed.
    std::vector<std::pair<std::string, std::string>> parameters; ///< given to the composite
    // This is what the leaf really answers, which need not be a state the question has: state 42
    // in a two-entry product file is expected as 42 although the question has 3 states, and
    // state="-1x" is expected as -1.
    std::int32_t state;                                          ///< the leaf's getState
    // Product and event lookups differ here. With products A=0 and C=3, asking for C gives 3 and
    // still one warning, because the search passes A on its way. With events 1=0 and 2=4, asking
    // for event 2 gives 4 and no warning, because only a found entry warns.
    std::size_t answerZeroWarnings; ///< level-2 messages that this getState writes
};

// One mapping file, one finding that the check must report for it, and the answers the plug-in
// must give from it. The cases are initialised by position, so a new field or a changed order
// means touching every case in the table.
struct Case {
    const char* name;
    // Selects three things that have to agree: the suffix of the file that is written, the format
    // the check applies and the leaf that is asked.
    MappingKind file;
    const char* content; ///< the mapping file; null: no file at all
    FindingKind kind;    ///< the finding expected
    Severity severity;
    std::uint64_t line;
    // Matched as a substring, so a case can leave out text that differs between platforms, as the
    // one for the unavailable encoding does by ending at the opening parenthesis.
    const char* says; ///< the part of its message that names the consequence
    // One state per distinct key and one for the reserved 0. The file with ClassB, ClassA and
    // ClassB again has two distinct keys and so 3 states. The highest state written in the file
    // plays no part: state 5 there does not raise the count.
    std::int32_t stateCount;
    std::vector<Probe> probes;
};

// Appended to "m", this gives the name that the plug-in derives from the model m.net. If the two
// differed, the check would read the file while the leaf found none, and the probes would test an
// empty table.
std::string suffixOf(MappingKind kind) {
    return Norvik::Text::toUtf8(Norvik::Mapping::mappingFormat(kind).suffix);
}

// The composite creates its leaves in the order of the mapping kinds.
std::int32_t childIndex(MappingKind kind) {
    // The cast holds only while the enumerators keep the order and the starting value of the
    // composite's children. Product has to be 0, since later tests ask for getChild(0) and expect
    // the product leaf.
    return static_cast<std::int32_t>(kind);
}

// Text for a failed assertion: one line per finding as line:column, kind and message. It shows
// what the check reported instead of the finding that was looked for.
std::string describe(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& f : findings)
        text += std::to_string(f.line) + ":" + std::to_string(f.column) + " " +
                std::string(Tshost::Check::nameOf(f.kind)) + ": " + f.message + "\n";
    return text;
}

using Params = std::vector<std::pair<std::string, std::string>>;

const Params product(const std::string& productClass) {
    return {{"ProductClass", productClass}};
}

// The event id is passed as text, as a host would give it, and is read as a number by the same
// rules as in the file. So "007" finds event 7, and "99999999998" finds an entry written as
// 99999999999, because both saturate at 2147483647.
const Params event(const std::string& sourceId, const std::string& eventId) {
    return {{"SourceId", sourceId}, {"EventId", eventId}};
}

// The event data is free text in which the code stands after EC= and ends at the next comma.
// "EC=J01," therefore asks for J01, "EC=J01 ," keeps the space, and "EC=12,AB," can never ask for
// the code 12,AB.
const Params eec(const std::string& eventId, const std::string& eventData) {
    return {{"EventId", eventId}, {"EventData", eventData}};
}

// Each case goes through two independent readers of the same file. First checkMappingFile must
// report the expected finding. Then a new composite is given the model, its leaf must have the
// same number of states as the check's summary, and the probes must get the answers that the
// finding's message foretells. A change in the plug-in's reading thus fails here until the
// messages follow it.
TEST(CheckConsequence, EachFindingIsWhatThePlugInDoes) {
    const Case cases[] = {
        {"a repeated event key is dropped; its state is never answered",
         MappingKind::Event,
         R"(<event_evidence>
  <answer source_id="SRC1" event_id="7" state="1"/>
  <answer source_id="SRC1" event_id="007" state="2"/>
</event_evidence>)",
         FindingKind::DuplicateKey,
         Severity::Warning,
         3,
         "duplicate key (SRC1, 7), event_id \"007\" read as 7: dropped, the entry at line 2 "
         "wins (state 1, never 2)",
         2,
         {{event("SRC1", "7"), 1, 0}, {event("SRC1", "007"), 1, 0}}},
        {"a repeated product class is dropped",
         MappingKind::Product,
         R"(<product_evidence>
  <answer product_class="ClassB" state="2"/>
  <answer product_class="ClassA" state="1"/>
  <answer product_class="ClassB" state="5"/>
</product_evidence>)",
         FindingKind::DuplicateKey,
         Severity::Warning,
         4,
         "the entry at line 2 wins (state 2, never 5)",
         3,
         {{product("ClassB"), 2, 0}}},
        {"a repeated extended-error-code key is dropped",
         MappingKind::Eec,
         R"(<eec_evidence>
  <answer event_id="7" eec="J01" state="1"/>
  <answer event_id="7" eec="J01" state="3"/>
</eec_evidence>)",
         FindingKind::DuplicateKey,
         Severity::Warning,
         3,
         "duplicate key (7, J01): dropped, the entry at line 2 wins (state 1, never 3)",
         2,
         {{eec("7", "EC=J01,"), 1, 0}}},
        {"a case twin later in table order is never answered",
         MappingKind::Product,
         R"(<product_evidence>
  <answer product_class="abc" state="5"/>
  <answer product_class="ABC" state="3"/>
</product_evidence>)",
         FindingKind::CaseTwin,
         Severity::Warning,
         2,
         "product class abc is never answered: ABC (line 3) differs only in case",
         3,
         {{product("abc"), 3, 0}, {product("ABC"), 3, 0}, {product("aBc"), 3, 0}}},
        {"a product answer 0 warns on every lookup that passes it",
         MappingKind::Product,
         R"(<product_evidence>
  <answer product_class="A" state="0"/>
  <answer product_class="C" state="3"/>
</product_evidence>)",
         FindingKind::StateZero,
         Severity::Warning,
         2,
         "state 0 is reserved for no product class: the plug-in answers 0 for A and logs a "
         "warning on every lookup that passes it",
         3,
         {{product("C"), 3, 1}, {product("a"), 0, 1}, {product("z"), 0, 1}}},
        {"an event answer 0 warns each time it is found",
         MappingKind::Event,
         R"(<event_evidence>
  <answer source_id="S1" event_id="1" state="0"/>
  <answer source_id="S1" event_id="2" state="4"/>
</event_evidence>)",
         FindingKind::StateZero,
         Severity::Warning,
         2,
         "logs a warning each time it is found",
         3,
         {{event("S1", "1"), 0, 1}, {event("S1", "2"), 4, 0}}},
        {"an extended-error-code answer 0 warns each time it is found",
         MappingKind::Eec,
         R"(<eec_evidence>
  <answer event_id="7" eec="J01" state="0"/>
</eec_evidence>)",
         FindingKind::StateZero,
         Severity::Warning,
         2,
         "state 0 is reserved for no extended error code",
         2,
         {{eec("7", "EC=J01,"), 0, 1}}},
        {"a negative state is no state of the question, as one at the count is not",
         MappingKind::Event,
         R"(<event_evidence>
  <answer source_id="S1" event_id="1" state="-1"/>
</event_evidence>)",
         FindingKind::StateOutOfRange,
         Severity::Error,
         2,
         "state -1 is not one of the 2 states that WHAT_EVENT has (0 to 1, one per distinct key "
         "and 0 for none): the host gets a state the question does not have",
         2,
         {{event("S1", "1"), -1, 0}}},
        {"a missing state reads as the reserved 0",
         MappingKind::Product,
         R"(<product_evidence>
  <answer product_class="A"/>
</product_evidence>)",
         FindingKind::StateMissing,
         Severity::Warning,
         2,
         "missing state: the plug-in reads 0 for A, which is reserved for no product class, and "
         "logs a warning on every lookup that passes it",
         2,
         {{product("A"), 0, 1}}},
        {"a state word reads as 0",
         MappingKind::Eec,
         R"(<eec_evidence>
  <answer event_id="7" eec="J01" state="two"/>
</eec_evidence>)",
         FindingKind::NumberFormat,
         Severity::Warning,
         2,
         "state \"two\" is not a plain decimal integer: the plug-in reads 0 for (7, J01), which "
         "is reserved for no extended error code, and logs a warning each time it is found",
         2,
         {{eec("7", "EC=J01,"), 0, 1}}},
        {"a state with trailing letters reads as its digits",
         MappingKind::Product,
         R"(<product_evidence>
  <answer product_class="A" state="12abc"/>
</product_evidence>)",
         FindingKind::NumberFormat,
         Severity::Warning,
         2,
         "the plug-in reads 12",
         2,
         {{product("A"), 12, 0}}},
        {"a negative state with trailing letters reads as its digits",
         MappingKind::Product,
         R"(<product_evidence>
  <answer product_class="A" state="-1x"/>
</product_evidence>)",
         FindingKind::NumberFormat,
         Severity::Warning,
         2,
         "state \"-1x\" is not a plain decimal integer: the plug-in reads -1 for A, which is no "
         "state of WHAT_PRODUCT",
         2,
         {{product("A"), -1, 0}}},
        {"a hexadecimal event id reads as 0",
         MappingKind::Event,
         R"(<event_evidence>
  <answer source_id="S1" event_id="0x1A" state="3"/>
</event_evidence>)",
         FindingKind::NumberFormat,
         Severity::Warning,
         2,
         "event_id \"0x1A\" is not a plain decimal integer: the plug-in reads 0",
         2,
         {{event("S1", "26"), 0, 0}, {event("S1", "0"), 3, 0}, {event("S1", "x"), 3, 0}}},
        {"an event id with a leading space reads as its number",
         MappingKind::Eec,
         R"(<eec_evidence>
  <answer event_id=" 12" eec="J01" state="3"/>
</eec_evidence>)",
         FindingKind::NumberFormat,
         Severity::Warning,
         2,
         "the plug-in reads 12",
         2,
         {{eec("12", "EC=J01,"), 3, 0}}},
        {"an event id beyond 32 bits saturates",
         MappingKind::Event,
         R"(<event_evidence>
  <answer source_id="S1" event_id="99999999999" state="3"/>
</event_evidence>)",
         FindingKind::NumberFormat,
         Severity::Warning,
         2,
         "event_id \"99999999999\" is out of the 32-bit range: the plug-in reads 2147483647",
         2,
         {{event("S1", "2147483647"), 3, 0}, {event("S1", "99999999998"), 3, 0}}},
        {"a missing product class matches only an empty one",
         MappingKind::Product,
         R"(<product_evidence>
  <answer state="4"/>
</product_evidence>)",
         FindingKind::KeyMissing,
         Severity::Warning,
         2,
         "missing product_class: the entry is stored under the empty product class",
         2,
         {{product(""), 4, 0}, {product("A"), 0, 0}}},
        {"a missing event id reads as 0",
         MappingKind::Event,
         R"(<event_evidence>
  <answer source_id="S1" state="3"/>
</event_evidence>)",
         FindingKind::KeyMissing,
         Severity::Warning,
         2,
         "missing event_id: the plug-in reads event id 0",
         2,
         {{event("S1", ""), 3, 0}, {event("S1", "none"), 3, 0}, {event("S1", "1"), 0, 0}}},
        {"an empty source id matches only an empty one",
         MappingKind::Event,
         R"(<event_evidence>
  <answer source_id="" event_id="5" state="3"/>
</event_evidence>)",
         FindingKind::KeyMissing,
         Severity::Warning,
         2,
         "empty source_id: the entry is stored under the empty "
         "source id",
         2,
         {{event("", "5"), 3, 0}, {event("S1", "5"), 0, 0}}},
        {"a missing code matches event data without one",
         MappingKind::Eec,
         R"(<eec_evidence>
  <answer event_id="7" state="2"/>
</eec_evidence>)",
         FindingKind::KeyMissing,
         Severity::Warning,
         2,
         "missing eec: the entry is stored under the empty code",
         2,
         {{eec("7", "x=1"), 2, 0}, {eec("7", "EC=J01,"), 0, 0}}},
        {"white space around a product class is kept",
         MappingKind::Product,
         R"(<product_evidence>
  <answer product_class=" ClassA" state="1"/>
</product_evidence>)",
         FindingKind::KeyWhiteSpace,
         Severity::Warning,
         2,
         "product_class \" ClassA\" has leading white space: the plug-in keeps it, so "
         "ProductClass ClassA never matches it",
         2,
         {{product("ClassA"), 0, 0}, {product(" ClassA"), 1, 0}}},
        {"white space after a source id is kept",
         MappingKind::Event,
         R"(<event_evidence>
  <answer source_id="SRC1 " event_id="1" state="1"/>
</event_evidence>)",
         FindingKind::KeyWhiteSpace,
         Severity::Warning,
         2,
         "so SourceId SRC1 never matches it",
         2,
         {{event("SRC1", "1"), 0, 0}}},
        {"white space in a code is kept",
         MappingKind::Eec,
         R"(<eec_evidence>
  <answer event_id="7" eec="J01 " state="1"/>
</eec_evidence>)",
         FindingKind::KeyWhiteSpace,
         Severity::Warning,
         2,
         "so event data with EC=J01, never finds it",
         2,
         {{eec("7", "EC=J01,"), 0, 0}, {eec("7", "EC=J01 ,"), 1, 0}}},
        {"a code with a comma is never found",
         MappingKind::Eec,
         R"(<eec_evidence>
  <answer event_id="7" eec="12,AB" state="1"/>
</eec_evidence>)",
         FindingKind::EecComma,
         Severity::Warning,
         2,
         "so the plug-in never finds this entry",
         2,
         {{eec("7", "EC=12,AB,"), 0, 0}, {eec("7", "EC=12AB,"), 0, 0}}},
        {"an answer inside another element is ignored",
         MappingKind::Product,
         R"(<product_evidence>
  <group>
    <answer product_class="A" state="1"/>
  </group>
</product_evidence>)",
         FindingKind::NestedAnswer,
         Severity::Warning,
         3,
         "answer element inside <group> is not a direct child of the root: the plug-in ignores "
         "it",
         1,
         {{product("A"), 0, 0}}},
        {"an answer brought in by an entity is ignored",
         MappingKind::Product,
         R"(<!DOCTYPE product_evidence [
  <!ENTITY more "<answer product_class='A' state='1'/>">
]>
<product_evidence>
  &more;
</product_evidence>)",
         FindingKind::NestedAnswer,
         Severity::Warning,
         5,
         "answer element comes from entity &more;",
         1,
         {{product("A"), 0, 0}}},
        {"an element spelt Answer is no entry",
         MappingKind::Product,
         R"(<product_evidence>
  <Answer product_class="A" state="1"/>
</product_evidence>)",
         FindingKind::AnswerLookAlike,
         Severity::Warning,
         2,
         "this name differs in case",
         1,
         {{product("A"), 0, 0}}},
        {"an answer with a prefix is no entry",
         MappingKind::Event,
         R"(<event_evidence>
  <m:answer source_id="S1" event_id="1" state="1"/>
</event_evidence>)",
         FindingKind::AnswerLookAlike,
         Severity::Warning,
         2,
         "this name has a prefix",
         1,
         {{event("S1", "1"), 0, 0}}},
        {"a misspelt answer is no entry",
         MappingKind::Eec,
         R"(<eec_evidence>
  <anwser event_id="7" eec="J01" state="1"/>
</eec_evidence>)",
         FindingKind::AnswerLookAlike,
         Severity::Warning,
         2,
         "this name is misspelt",
         1,
         {{eec("7", "EC=J01,"), 0, 0}}},
        {"an unknown attribute is ignored",
         MappingKind::Product,
         R"(<product_evidence>
  <answer product_class="A" State="2"/>
</product_evidence>)",
         FindingKind::UnknownAttribute,
         Severity::Warning,
         2,
         "unknown attribute State: ignored, the plug-in reads only product_class and state (did "
         "you mean state?)",
         2,
         {{product("A"), 0, 1}}},
        {"another root name is read all the same",
         MappingKind::Product,
         R"(<products>
  <answer product_class="A" state="1"/>
</products>)",
         FindingKind::RootName,
         Severity::Warning,
         1,
         "root element <products> is not <product_evidence>: the plug-in does not check the name "
         "and reads its answer children all the same",
         2,
         {{product("A"), 1, 0}}},
        {"a processing instruction named answer is an entry",
         MappingKind::Product,
         R"(<product_evidence>
  <?answer product_class="A" state="1"?>
</product_evidence>)",
         FindingKind::AnswerNode,
         Severity::Warning,
         2,
         "processing instruction <?answer?> is read as an entry without attributes",
         2,
         {{product(""), 0, 1}, {product("A"), 0, 1}}},
        {"an entity reference named answer is an entry",
         MappingKind::Event,
         R"(<!DOCTYPE event_evidence [<!ENTITY answer "text">]>
<event_evidence>
  &answer;
  <answer source_id="S1" event_id="1" state="1"/>
</event_evidence>)",
         FindingKind::AnswerNode,
         Severity::Warning,
         3,
         "entity reference &answer; is read as an entry without attributes",
         3,
         {{event("", ""), 0, 1}, {event("S1", "1"), 1, 0}}},
        {"a broken tag ends the reading",
         MappingKind::Product,
         R"(<product_evidence>
  <answer product_class="A" state="1"/>
  <answer product_class="B" state="2"
  <answer product_class="C" state="3"/>
  <answer product_class="D" state="4"/>
</product_evidence>)",
         FindingKind::ContentStopsEarly,
         Severity::Error,
         4,
         "content stops early: the plug-in keeps the 1 entry before this point and reads nothing "
         "from here on, so the 2 answer elements that follow are lost",
         2,
         {{product("A"), 1, 0}, {product("B"), 0, 0}, {product("D"), 0, 0}}},
        {"a file cut short keeps what was complete",
         MappingKind::Event,
         R"(<event_evidence>
  <answer source_id="S1" event_id="1" state="1"/>
  <answer source_id="S1" event_id="2" state="2"/>
)",
         FindingKind::ContentStopsEarly,
         Severity::Error,
         4,
         "content stops early: the file ends before the root element <event_evidence> is "
         "closed, the plug-in keeps the 2 entries before this point",
         3,
         {{event("S1", "2"), 2, 0}}},
        {"an error before the root keeps nothing",
         MappingKind::Eec,
         R"(<?xml version="1.0"?>
<!-- exported -->
<<eec_evidence>
  <answer event_id="7" eec="J01" state="1"/>
</eec_evidence>)",
         FindingKind::ContentStopsEarly,
         Severity::Error,
         3,
         "no entries are read: the error comes before the root element's start tag is complete",
         1,
         {{eec("7", "EC=J01,"), 0, 0}}},
        {"an empty file gives no entries",
         MappingKind::Product,
         "",
         FindingKind::ContentStopsEarly,
         Severity::Error,
         1,
         "no entries are read: the file is empty, so WHAT_PRODUCT answers "
         "only state 0",
         1,
         {{product(""), 0, 0}}},
        {"a root without answers gives no entries",
         MappingKind::Event,
         "<event_evidence/>\n",
         FindingKind::NoEntries,
         Severity::Note,
         0,
         "no answer entries: WHAT_EVENT answers only state 0 (no event)",
         1,
         {{event("", ""), 0, 0}}},
        {"a state beyond the state count is no state of the question",
         MappingKind::Product,
         R"(<product_evidence>
  <answer product_class="A" state="1"/>
  <answer product_class="B" state="42"/>
</product_evidence>)",
         FindingKind::StateOutOfRange,
         Severity::Error,
         3,
         "state 42 is not one of the 3 states that WHAT_PRODUCT has (0 to 2",
         3,
         {{product("b"), 42, 0}}},
        {"a state equal to the state count is none of its states either",
         MappingKind::Event,
         R"(<event_evidence>
  <answer source_id="S" event_id="1" state="1"/>
  <answer source_id="S" event_id="2" state="3"/>
</event_evidence>)",
         FindingKind::StateOutOfRange,
         Severity::Error,
         3,
         "state 3 is not one of the 3 states that WHAT_EVENT has",
         3,
         {{event("S", "2"), 3, 0}}},
        {"a bad UTF-8 byte is placed where it stands, not where the parser's block begins",
         MappingKind::Product,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<product_evidence>\n"
         "  <answer product_class=\"A\" state=\"1\"/>\n"
         "  <answer product_class=\"B\xFF\" state=\"2\"/>\n"
         "</product_evidence>\n",
         FindingKind::InvalidUtf8,
         Severity::Error,
         4,
         "invalid UTF-8: byte 0xFF here; the parser reports it at line 1, column 39",
         1,
         {{product("A"), 0, 0}}},
        {"a bad UTF-8 byte in the first block loses the entries before it too",
         MappingKind::Product,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<product_evidence>\n"
         "  <answer product_class=\"A\" state=\"1\"/>\n"
         "  <answer product_class=\"B\xFF\" state=\"2\"/>\n"
         "</product_evidence>\n",
         FindingKind::ContentStopsEarly,
         Severity::Error,
         4,
         "no entries are read: the parser stops at line 1, column 39, before the root element's "
         "start tag is complete, so the 2 answer elements (lines 3 and 4) are lost",
         1,
         {{product("A"), 0, 0}}},
        {"more than five runs of lost lines end with how many more",
         MappingKind::Product,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<product_evidence>\n"
         "<answer product_class=\"B\xFF\" state=\"2\"/>\n"
         "\n<answer product_class=\"P0\" state=\"1\"/>\n"
         "\n<answer product_class=\"P1\" state=\"1\"/>\n"
         "\n<answer product_class=\"P2\" state=\"1\"/>\n"
         "\n<answer product_class=\"P3\" state=\"1\"/>\n"
         "\n<answer product_class=\"P4\" state=\"1\"/>\n"
         "\n<answer product_class=\"P5\" state=\"1\"/>\n"
         "</product_evidence>\n",
         FindingKind::ContentStopsEarly,
         Severity::Error,
         3,
         "so the 7 answer elements (lines 3, 5, 7, 9, 11 and 2 more) are lost",
         1,
         {{product("P5"), 0, 0}}},
        {"an encoding this platform cannot read gives no entries, and says so",
         MappingKind::Product,
         "<?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?>\r\n"
         "<product_evidence>\r\n"
         "  <answer product_class=\"A\" state=\"1\"/>\r\n"
         "</product_evidence>\r\n",
         FindingKind::EncodingUnavailable,
         Severity::Error,
         1,
         "the encoding x-no-such-encoding is not available on this platform (",
         1,
         {{product("A"), 0, 0}}},
        {"an absent file is only a note",
         MappingKind::Eec,
         nullptr,
         FindingKind::FileMissing,
         Severity::Note,
         0,
         "no such file: WHAT_EEC answers only state 0",
         1,
         {{eec("0", "EC=,"), 0, 0}}},
    };

    // Directory, findings, composite and log capture are all created inside the loop, so nothing
    // that one case loaded or logged can reach the next.
    for (const Case& c : cases) {
        // Names the case in each failure below. The ASSERT further down leaves the whole test
        // function, so a missing finding also keeps the later cases from running, and this name
        // tells where it stopped.
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        // Just a path: m.net itself is never written. The plug-in needs the name to find the
        // mapping file beside it, and the cases show that it answers without the model being
        // there.
        const std::string model = dir.file("m.net");
        const std::string file = dir.file("m" + suffixOf(c.file));
        // With null the path stays without a file, which is the missing-file case. Content that is
        // merely empty is still written, and the check reports that differently.
        if (c.content != nullptr)
            dir.write("m" + suffixOf(c.file), c.content);

        std::vector<Finding> findings;
        // The checker takes UTF-16 paths while the test works in UTF-8, hence the conversion.
        // Findings come back through the last argument, and the returned summary holds the counts
        // compared with the plug-in below.
        const auto summary =
            Tshost::Check::checkMappingFile(c.file, Norvik::Text::toUtf16(file), findings);
        // Both kind and line have to match, because a file may give several findings, and one of
        // the right kind on the wrong line would send the reader to the wrong entry.
        const auto found = std::find_if(findings.begin(), findings.end(), [&](const Finding& f) {
            return f.kind == c.kind && f.line == c.line;
        });
        // This has to be an ASSERT: the next lines dereference found, which is not allowed for
        // end().
        ASSERT_NE(found, findings.end()) << describe(findings);
        EXPECT_EQ(found->severity, c.severity);
        EXPECT_NE(found->message.find(c.says), std::string::npos) << found->message;

        // Created after the check and used for this case alone, so its table can come from no
        // other file than this one.
        ProductEventEvidenceCollector plugin;
        // The model has to be known before the leaf is first asked, because the mapping file is
        // read for that first question and not when the parameter is set.
        TestSupport::setParameter(plugin, "ModelNetFile", model);
        // A plain pointer to a child of the composite. It is not deleted here and must not be used
        // once plugin has gone out of scope.
        Norvik::EvidenceCollector* leaf = plugin.getChild(childIndex(c.file));
        // Surrounds only the first question, since that is the one that makes the leaf read the
        // file, and some of these files make the reader write parse lines to standard output.
        Tshost::Support::StdoutRedirect parseMessages; // the reader's parse lines, if any
        EXPECT_EQ(leaf->getStateCount(), c.stateCount);
        // Gives standard output back before the remaining expectations and probes run.
        parseMessages.stop();
        // The check counts keys by its own reading, so this ties it to the leaf's count.
        // Duplicates count once: two entries for (SRC1, 7) give 1 + 1 = 2. Case twins are still
        // two keys, so abc and ABC give 2 + 1 = 3 although one of them is never answered.
        EXPECT_EQ(static_cast<std::int32_t>(summary.distinctKeys) + 1, c.stateCount);
        EXPECT_EQ(summary.stateCount, c.stateCount) << "the summary's count is the plug-in's";

        // The probes share one composite, with the table already loaded by getStateCount above.
        // Messages from loading therefore cannot be mistaken for warnings of a lookup.
        for (const Probe& probe : c.probes) {
            for (const auto& [name, value] : probe.parameters)
                TestSupport::setParameter(plugin, name, value);
            // Created after the parameters are set and anew for each probe, so it holds what this
            // one getState writes and the counts do not add up over the probes.
            TestSupport::LogCapture log;
            // The last parameter's value is printed on failure because it tells the probes of most
            // cases apart: the product class, the event id or the event data.
            EXPECT_EQ(leaf->getState(), probe.state) << probe.parameters.back().second;
            // Level 2 is the warning level. Messages of other levels are left out of the count, so
            // they do not fail a probe.
            const auto warnings =
                std::count_if(log.entries().begin(), log.entries().end(),
                              [](const TestSupport::LogEntry& e) { return e.level == 2; });
            // count_if returns a signed difference and the expected value is a size_t, so the cast
            // avoids a comparison of mixed signs. It cannot go wrong, as a count is never
            // negative.
            EXPECT_EQ(static_cast<std::size_t>(warnings), probe.answerZeroWarnings)
                << probe.parameters.back().second;
        }
    }
}

// Bytes and declared encoding that disagree: one finding says what the bytes are, what the
// declaration says and what the plug-in reads, and the plug-in's own answer shows it.
TEST(CheckConsequence, EncodingThatContradictsTheBytesIsSaidInPlainWords) {
    const std::string body = "<product_evidence>\n"
                             "  <answer product_class=\"B\xC3\xBCro\" state=\"1\"/>\n"
                             "  <answer product_class=\"LX\" state=\"2\"/>\n"
                             "</product_evidence>\n";
    // Makes a UTF-16 little-endian file from ASCII text: the mark FF FE, then for each character
    // its own byte and a zero byte. "<" becomes 3C 00. Text beyond ASCII would come out wrong,
    // because its bytes would be widened one by one instead of being decoded first.
    auto utf16le = [](const std::string& ascii) {
        std::string wide = "\xFF\xFE";
        for (const char c : ascii) {
            wide += c;
            // The zero has to be added as a char. Added as the string "\0" it would count as empty
            // text, and the result would stay 8-bit.
            wide += '\0';
        }
        return wide;
    };
    const struct {
        const char* name;
        // A std::string and not a C string, because the UTF-16 row holds a zero byte after every
        // character and would be cut at the first one.
        std::string bytes;
        Severity severity;
        std::uint64_t line;
        const char* says;
        // The name to ask for depends on how the parser decodes the file. Under ISO-8859-1 the
        // bytes C3 BC become Ã and ¼, which are C3 83 and C2 BC in UTF-8, so that misread name is
        // the one that gets state 1. In the first windows-1252 row the real name is asked instead
        // and gets 0.
        const char* productClass; ///< asked of the plug-in, UTF-8
        // 1 shows that the table holds the name exactly as asked, misread or not. 0 shows that the
        // name is not in it, either because it was decoded differently or because no entries were
        // read.
        std::int32_t state;
    } rows[] = {
        {"a UTF-16 mark under a UTF-8 declaration",
         utf16le("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<product_evidence>\n"
                 "  <answer product_class=\"LX\" state=\"2\"/>\n</product_evidence>\n"),
         Severity::Error, 1,
         "the file starts with a UTF-16 little-endian byte-order mark, but the declaration says "
         "encoding \"UTF-8\": the parser cannot read it as that encoding, and the plug-in reads "
         "no entries",
         "LX", 0},
        {"a UTF-8 mark under a Latin-1 declaration",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + body, Severity::Warning,
         3,
         "the file starts with a UTF-8 byte-order mark, but the declaration says encoding "
         "\"ISO-8859-1\": the parser follows the declaration, so the plug-in reads "
         "\"B\xC3\xBCro\" as \"B\xC3\x83\xC2\xBCro\"",
         "B\xC3\x83\xC2\xBCro", 1},
        {"UTF-8 bytes under a windows-1252 declaration",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n" + body, Severity::Warning, 3,
         "the file's bytes are UTF-8, but the declaration says encoding \"windows-1252\"",
         "B\xC3\xBCro", 0},
        // Characters whose UTF-8 bytes after the first are each of the 27 that windows-1252
        // gives a character of its own among 0x80 to 0x9F: the euro sign, the quotes, the
        // dashes and the letters with a caron; the plug-in's answer for the reading shows it.
        {"UTF-8 bytes in 0x80 to 0x9F under a windows-1252 declaration",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<product_evidence>\n"
         "  <answer product_class=\"\xF0\x91\x80\x82\xF0\x92\x83\x84\xF0\x93\x85\x86\xF0\x94"
         "\x87\x88\xF0\x95\x89\x8A\xF0\x96\x8B\x8C\xF0\x97\x8E\x9A\xF0\x98\x9B\x9C\xF0\x99"
         "\x9E\x9F\" state=\"1\"/>\n</product_evidence>\n",
         Severity::Warning, 3,
         "reads \"\xF0\x91\x80\x82\xF0\x92\x83\x84\xF0\x93\x85\x86\xF0\x94\x87\x88\xF0\x95\x89"
         "\x8A\xF0\x96\x8B\x8C\xF0\x97\x8E\x9A\xF0\x98\x9B\x9C\xF0\x99\x9E\x9F\" as "
         "\"ð‘€‚ð’ƒ„ð“…†ð”‡ˆð•‰Šð–‹Œð—Žšð˜›œð™žŸ\"",
         "ð‘€‚ð’ƒ„ð“…†ð”‡ˆð•‰Šð–‹Œð—Žšð˜›œð™žŸ", 1},
        {"8-bit bytes under a UTF-16 declaration",
         "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + body, Severity::Warning, 1,
         "the parser ignores the declaration and reads the file as UTF-8", "B\xC3\xBCro", 1},
        {"UTF-8 bytes under a US-ASCII declaration",
         "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n" + body, Severity::Error, 3,
         "which has no byte above 0x7F, and the file holds one here: the parser stops at it, and "
         "the plug-in reads no entries",
         "LX", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir dir;
        // The name goes with the m.net set on the composite below. The file is written byte for
        // byte as the row gives it.
        const std::string file = dir.write("m_products.xml", row.bytes);
        std::vector<Finding> findings;
        Tshost::Check::checkMappingFile(MappingKind::Product, Norvik::Text::toUtf16(file),
                                        findings);
        // Searches by kind alone and compares the line afterwards, unlike the test above, so a
        // finding on the wrong line is shown with both numbers instead of as missing.
        const auto found = std::find_if(findings.begin(), findings.end(), [](const Finding& f) {
            return f.kind == FindingKind::EncodingMismatch;
        });
        ASSERT_NE(found, findings.end()) << describe(findings);
        EXPECT_EQ(found->severity, row.severity);
        EXPECT_EQ(found->line, row.line);
        EXPECT_NE(found->message.find(row.says), std::string::npos) << found->message;
        // find_if stops at the first match, so the count is what proves that there is no second
        // one. A contradiction between bytes and declaration belongs to the file and is said once.
        EXPECT_EQ(
            std::count_if(findings.begin(), findings.end(),
                          [](const Finding& f) { return f.kind == FindingKind::EncodingMismatch; }),
            1);

        ProductEventEvidenceCollector plugin;
        TestSupport::setParameter(plugin, "ModelNetFile", dir.file("m.net"));
        // Set before the file is read, which is harmless: the product class matters only to
        // getState, while getStateCount depends on the file alone.
        TestSupport::setParameter(plugin, "ProductClass", row.productClass);
        Norvik::EvidenceCollector* leaf = plugin.getChild(childIndex(MappingKind::Product));
        Tshost::Support::StdoutRedirect parseMessages;
        // The result is not needed. The call makes the leaf read the file while standard output is
        // redirected, so that getState below answers from a table already loaded.
        leaf->getStateCount();
        parseMessages.stop();
        EXPECT_EQ(leaf->getState(), row.state);
    }

    // Bytes and declaration that agree give no such finding; nor does a value without quotes,
    // which names no encoding (the parser stops at it).
    for (const std::string& agreeing :
         {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body,
          "<?xml version=\"1.0\" encoding=xISO-8859-1x?>\n" + body,
          std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<product_evidence/>\n"),
          "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n" + body}) {
        // The ISO-8859-1 file holds nothing but ASCII, so its bytes do not contradict the
        // declaration. The last file has a UTF-8 mark and a declaration that names no encoding, so
        // there is nothing to contradict either.
        TestSupport::TempDir dir;
        std::vector<Finding> findings;
        Tshost::Check::checkMappingFile(
            MappingKind::Product, Norvik::Text::toUtf16(dir.write("m_products.xml", agreeing)),
            findings);
        // Rules out this one kind and no more. Other findings may appear, as for the file whose
        // encoding value has no quotes, where the parser stops.
        for (const Finding& f : findings)
            EXPECT_NE(f.kind, FindingKind::EncodingMismatch) << f.message;
    }
}

// A bad byte deep in a large file: the decoder drops the whole block that holds it. The lines the
// finding names as lost are exactly the entries the plug-in does not answer.
TEST(CheckConsequence, InvalidUtf8NamesTheLinesThatTheDecoderDrops) {
    // The file has to be much larger than one decoder block. An entry with a four-digit number
    // takes 44 bytes, so about 87 KB stand before entry 2000 and some 44 KB after it, which leaves
    // entries on both sides of the dropped part.
    constexpr int kEntries = 3000;
    constexpr int kBadEntry = 2000; // on line kBadEntry + 2
    std::string content = "<product_evidence>\n";
    for (int i = 0; i < kEntries; ++i)
        content += "  <answer product_class=\"P" + std::to_string(i) +
                   (i == kBadEntry ? "\xFF" : "") + "\" state=\"1\"/>\n";
    content += "</product_evidence>\n";
    TestSupport::TempDir dir;
    dir.write("m_products.xml", content);
    std::vector<Finding> findings;
    const auto summary = Tshost::Check::checkMappingFile(
        MappingKind::Product, Norvik::Text::toUtf16(dir.file("m_products.xml")), findings);
    // Returns the first finding of a kind, or end(). The iterators it gives stay valid because
    // findings is not changed after the check has filled it.
    const auto at = [&](FindingKind kind) {
        return std::find_if(findings.begin(), findings.end(),
                            [&](const Finding& f) { return f.kind == kind; });
    };
    const auto bad = at(FindingKind::InvalidUtf8);
    ASSERT_NE(bad, findings.end()) << describe(findings);
    // The line of the byte itself, 2002, and not the earlier place where the decoder's block
    // begins and the parser gives up.
    EXPECT_EQ(bad->line, static_cast<std::uint64_t>(kBadEntry + 2));
    const auto stops = at(FindingKind::ContentStopsEarly);
    ASSERT_NE(stops, findings.end()) << describe(findings);
    // Both findings point at the bad byte, so the reader is sent to one place for the cause and
    // for what is lost through it.
    EXPECT_EQ(stops->line, bad->line);
    // A reference into findings, not a copy, so findings has to outlive it unchanged.
    const std::string& says = stops->message;
    // The message gives the lost lines as "(lines N to M) are lost". N depends on the decoder's
    // block size, so it is read from the message instead of being fixed here.
    const std::size_t from = says.find("(lines ");
    ASSERT_NE(from, std::string::npos) << says;
    // "(lines " is 7 characters long, so the text starts at the first number, and stoi stops at
    // the space after it. The ASSERT before this is needed: with npos the sum would wrap round to
    // a small index and read some other part of the message.
    const int firstLost = std::stoi(says.substr(from + 7));
    EXPECT_NE(says.find(" to " + std::to_string(kEntries + 1) + ") are lost"), std::string::npos)
        << says;
    ASSERT_LT(firstLost, kBadEntry + 2) << "the block begins before the bad byte";

    // Entry i stands on line i + 2.
    ProductEventEvidenceCollector plugin;
    TestSupport::setParameter(plugin, "ModelNetFile", dir.file("m.net"));
    // Child 0 is the product leaf, the same one that childIndex gives for the product kind.
    Norvik::EvidenceCollector* leaf = plugin.getChild(0);
    Tshost::Support::StdoutRedirect parseMessages;
    // All product classes here differ, P0 to P2999, so distinct keys are simply the entries that
    // were read. Comparing the counts shows that the check and the plug-in stop at the same entry.
    EXPECT_EQ(leaf->getStateCount(), static_cast<std::int32_t>(summary.distinctKeys) + 1);
    parseMessages.stop();
    const auto answers = [&](int line) {
        TestSupport::setParameter(plugin, "ProductClass", "P" + std::to_string(line - 2));
        return leaf->getState();
    };
    EXPECT_EQ(answers(firstLost - 2), 1) << "kept: the entry before the block";
    EXPECT_EQ(answers(firstLost), 0) << "lost: the first line named";
    EXPECT_EQ(answers(kEntries + 1), 0) << "lost: the last line named";
    EXPECT_EQ(summary.distinctKeys, static_cast<std::size_t>(firstLost - 3))
        << "every entry before the block's line, and none after, is kept";
}

// A file that cannot be read at all: the plug-in's table stays empty as the error says.
TEST(CheckConsequence, UnreadableFileIsAnErrorAndThePlugInReadsNothing) {
    // The second half of the message, the same for all rows: whatever the reason, the plug-in ends
    // up with an empty table. It is kept apart so that a row gives only its own reason.
    const std::string consequence = ": the plug-in reads no entries, WHAT_PRODUCT answers only "
                                    "state 0 (no product class) for this model";
    enum class Make { Folder, SymlinkLoop, NoPermission, TwoGiB };
    const struct {
        const char* name;
        Make make;
        // The complete first half of the message, since the whole text is compared below. It is a
        // std::string because the size row is put together from the limit at run time.
        std::string reason;
    } rows[] = {
        {"a folder", Make::Folder, "not a regular file"},
        {"a link to itself", Make::SymlinkLoop,
         "cannot open the file (too many levels of symbolic links)"},
        {"no permission to read", Make::NoPermission, "cannot open the file (permission denied)"},
        {"at the size limit, a sparse file", Make::TwoGiB,
         "the file is " + std::to_string(Norvik::Xml::kXmlFileSizeLimit) +
             " bytes long, at or over the plug-in's size limit of " +
             std::to_string(Norvik::Xml::kXmlFileSizeLimit) + " bytes"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
#if defined(_WIN32)
        // Links and the POSIX permission bits are not what make a file unreadable on Windows.
        if (row.make == Make::SymlinkLoop || row.make == Make::NoPermission)
            continue;
#else
        // File permissions do not stop root from reading, so the row cannot make its file
        // unreadable in a container or build that runs as root.
        if (row.make == Make::NoPermission && ::geteuid() == 0)
            continue; // root reads it all the same
#endif
        TestSupport::TempDir dir;
        // Only a name so far. The switch decides what is put there, and a folder or a link could
        // not be created if a file already existed at that path.
        const std::string path = dir.file("m_products.xml");
        switch (row.make) {
        case Make::Folder:
            // Something exists at the path but it is no regular file, so this gives an error and
            // not the mere note of a missing file.
            std::filesystem::create_directory(path);
            break;
        case Make::SymlinkLoop:
            // The link names itself, so following it never reaches a file, and opening it fails
            // with the system's error for too many links.
            std::filesystem::create_symlink(path, path);
            break;
        case Make::NoPermission:
            dir.write("m_products.xml", "<product_evidence/>");
            // The content is written first, because once all permission bits are gone the file
            // could no longer be opened for writing either.
            std::filesystem::permissions(path, std::filesystem::perms::none);
            break;
        case Make::TwoGiB:
            // A complete document with a valid entry for A. If the file were read in spite of its
            // size, the probe for A below would answer 1 instead of 0.
            dir.write("m_products.xml", "<product_evidence><answer product_class=\"A\" "
                                        "state=\"1\"/></product_evidence>");
            // Extends the file to exactly the limit, the smallest size that is refused, so this
            // tests the boundary itself. The added part reads as zero bytes and needs little or no
            // disk space where the file system supports sparse files.
            std::filesystem::resize_file(path, Norvik::Xml::kXmlFileSizeLimit);
            break;
        }
        std::vector<Finding> findings;
        const auto summary = Tshost::Check::checkMappingFile(MappingKind::Product,
                                                             Norvik::Text::toUtf16(path), findings);
        // Exactly one finding: a file that was not read must not also be reported as having no
        // entries or as ending early.
        ASSERT_EQ(findings.size(), 1u) << describe(findings);
        EXPECT_EQ(findings[0].kind, FindingKind::FileUnreadable);
        EXPECT_EQ(findings[0].severity, Severity::Error);
        // Compared whole, not as a substring, so both the reason and the consequence are fixed
        // word for word.
        EXPECT_EQ(findings[0].message, row.reason + consequence);
        // The status lets a caller tell this apart from a file that was read and merely has no
        // entries, where the counts alone would look the same.
        EXPECT_EQ(summary.status, FileStatus::Unreadable);

        ProductEventEvidenceCollector plugin;
        TestSupport::setParameter(plugin, "ModelNetFile", dir.file("m.net"));
        TestSupport::setParameter(plugin, "ProductClass", "A");
        // One state for no keys at all: 0 + 1. The reserved 0 remains the only answer, just as the
        // message says.
        EXPECT_EQ(plugin.getChild(0)->getStateCount(), 1);
        EXPECT_EQ(plugin.getChild(0)->getState(), 0);
    }
}

// Text after the root's end tag ends the parse there, after every entry: the parser's error says
// it, and no second error claims that content stops early.
TEST(CheckConsequence, ContentAfterTheRootIsTheParseErrorAlone) {
    TestSupport::TempDir dir;
    const std::string path = dir.write(
        "m_products.xml",
        "<product_evidence><answer product_class=\"A\" state=\"1\"/></product_evidence>\nmore");
    std::vector<Finding> findings;
    const auto summary = Tshost::Check::checkMappingFile(MappingKind::Product,
                                                         Norvik::Text::toUtf16(path), findings);
    // The count is the point of the test: a second finding about content that stops early would be
    // wrong, as no entry is lost.
    ASSERT_EQ(findings.size(), 1u) << describe(findings);
    EXPECT_EQ(findings[0].kind, FindingKind::ParseError);
    EXPECT_EQ(findings[0].line, 2u);
    EXPECT_EQ(findings[0].column, 1u);
    // The entry before the error still counts, because the root was closed before the parser met
    // the stray text.
    EXPECT_EQ(summary.distinctKeys, 1u);
}

// Files the parser gives up on without a parse line: the plug-in's leaf says why in the host log,
// and the check gives the same reason, where before both said nothing of it.
TEST(CheckConsequence, ParserGivingUpIsLoggedByTheLeafAndCheckedWithTheSameReason) {
    // A small file that is huge once parsed. The entity is 32,768 characters long and 20,000
    // entries refer to it, so full expansion would need 32,768 x 20,000 = 655,360,000 characters,
    // while the file itself is little more than 1 MB. That is far below the file size limit, so
    // the parse's memory limit has to stop it.
    std::string overBudget = "<!DOCTYPE product_evidence [<!ENTITY big \"" +
                             std::string(32768, 'x') + "\">]>\n<product_evidence>\n";
    for (int i = 0; i < 20000; ++i)
        overBudget +=
            "<answer product_class=\"P" + std::to_string(i) + "\" state=\"1\">&big;</answer>\n";
    overBudget += "</product_evidence>\n";
    // A valid document with one entry, put after each unusual XML version. With a plain version it
    // would be read without trouble, so the version is the one cause of the failure.
    const std::string entry =
        "\n<product_evidence><answer product_class=\"A\" state=\"1\"/></product_evidence>\n";
    const struct {
        const char* name;
        std::string content;
        const char* reasonHas;
    } rows[] = {
        {"a version with a space after it", "<?xml version=\"1.0 \"?>" + entry, ""},
        {"a version with a question mark", "<?xml version=\"1.0?\"?>" + entry, ""},
        {"a version the document tree does not know", "<?xml version=\"1.7\"?>" + entry, ""},
        {"an entity of 32 KB in 20,000 entries", overBudget,
         "the file needs more memory than the parse's limit of "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir dir;
        const std::string path = dir.write("m_products.xml", row.content);

        ProductEventEvidenceCollector plugin;
        TestSupport::setParameter(plugin, "ModelNetFile", dir.file("m.net"));
        // In the large file P1 is the second entry and has state 1, so the answer 0 shows that
        // entries met before the parser gave up are dropped as well, unlike with a file that is
        // merely cut short.
        TestSupport::setParameter(plugin, "ProductClass", "P1");
        // Both captures start before the first question, because that question reads the file, and
        // the log entry expected below is written during the reading.
        TestSupport::LogCapture log;
        Tshost::Support::StdoutRedirect parseLines;
        EXPECT_EQ(plugin.getChild(0)->getStateCount(), 1);
        // A second question after the failed load. As the log must hold one entry in the end, this
        // call may neither report the failure again nor add a warning of its own.
        EXPECT_EQ(plugin.getChild(0)->getState(), 0);
        EXPECT_EQ(parseLines.stop(), "");
        // An ASSERT, because entries()[0] is read next. Exactly one entry also shows that the
        // failure is logged once for the two questions.
        ASSERT_EQ(log.entries().size(), 1u);
        // Level 1 and not 2, the level of the warnings about state 0: here the whole file is lost,
        // not one answer in doubt.
        EXPECT_EQ(log.entries()[0].level, 1);
        const std::string opening = "Error loading '" + path + "': ";
        const std::string& logged = log.entries()[0].text;
        // rfind with position 0 can match nowhere but at the start, so this asks whether the
        // message begins with the opening. The substr that follows relies on it.
        ASSERT_EQ(logged.rfind(opening, 0), 0u) << logged;
        // What follows the path is the parser's reason alone. It is kept so that the check's
        // message can be compared with it.
        const std::string reason = logged.substr(opening.size());
        EXPECT_FALSE(reason.empty());
        EXPECT_NE(reason.find(row.reasonHas), std::string::npos) << reason;

        std::vector<Finding> findings;
        const auto summary = Tshost::Check::checkMappingFile(MappingKind::Product,
                                                             Norvik::Text::toUtf16(path), findings);
        ASSERT_EQ(findings.size(), 1u) << describe(findings);
        EXPECT_EQ(findings[0].kind, FindingKind::ParserFailure);
        EXPECT_EQ(findings[0].severity, Severity::Error);
        // The expected text is built around the reason taken from the plug-in's log. The test thus
        // does not fix the parser's wording but demands that the log and the check give the same
        // one.
        EXPECT_EQ(findings[0].message, "the parser gave up (" + reason +
                                           "): the plug-in gets no document and reads no "
                                           "entries, WHAT_PRODUCT answers only state 0 (no "
                                           "product class)");
        EXPECT_EQ(summary.distinctKeys, 0u);
        // No entry counts as read, not even those the parser had passed, because the check, like
        // the plug-in, gets no document to read from.
        EXPECT_EQ(summary.entriesRead, 0u);
    }
}

// Findings whose words matter beyond their kind: what a misspelt attribute was meant to be, and
// which element holds an answer that the plug-in does not read.
TEST(CheckMessage, NamesTheNearestAttributeAndTheElementThatHoldsAnAnswer) {
    const struct {
        const char* name;
        MappingKind file;
        std::string content; ///< inside the file's root element
        FindingKind kind;
        std::string says; ///< a part of the message, or all of it for a message without a hint
    } rows[] = {
        {"a letter left out", MappingKind::Product, "<answer product_class='A' sate='2'/>",
         FindingKind::UnknownAttribute, "product_class and state (did you mean state?)"},
        {"two letters swapped", MappingKind::Product, "<answer product_class='A' tsate='2'/>",
         FindingKind::UnknownAttribute, "(did you mean state?)"},
        {"two pairs of letters swapped", MappingKind::Product,
         "<answer product_class='A' tsaet='2'/>", FindingKind::UnknownAttribute,
         "(did you mean state?)"},
        {"the first attribute of products", MappingKind::Product,
         "<answer prodcut_class='A' state='2'/>", FindingKind::UnknownAttribute,
         "(did you mean product_class?)"},
        {"the second attribute of events", MappingKind::Event,
         "<answer source_id='S' evnet_id='1' state='2'/>", FindingKind::UnknownAttribute,
         "source_id, event_id and state (did you mean event_id?)"},
        {"the second attribute of extended error codes", MappingKind::Eec,
         "<answer event_id='1' ece='J01' state='2'/>", FindingKind::UnknownAttribute,
         "event_id, eec and state (did you mean eec?)"},
        {"a one-letter name", MappingKind::Product, "<answer product_class='A' state='2' q='1'/>",
         FindingKind::UnknownAttribute,
         "unknown attribute q: ignored, the plug-in reads only product_class and state"},
        {"an attribute of another file", MappingKind::Product,
         "<answer product_class='A' eec='J01' state='2'/>", FindingKind::UnknownAttribute,
         "unknown attribute eec: ignored, the plug-in reads only product_class and state (eec "
         "belongs in the extended-error-code mapping file)"},
        {"nothing near", MappingKind::Eec, "<answer event_id='1' eec='J01' state='2' colour='r'/>",
         FindingKind::UnknownAttribute,
         "unknown attribute colour: ignored, the plug-in reads only "
         "event_id, eec and state"},
        {"an answer two levels down in an answer", MappingKind::Product,
         "<answer product_class='A' state='2'><x><answer/></x></answer>", FindingKind::NestedAnswer,
         "answer element inside <x> is not a direct child of the root"},
        {"an answer three levels down", MappingKind::Product, "<g><h><answer/></h></g>",
         FindingKind::NestedAnswer, "answer element inside <h> is not a direct child of the root"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The root name comes from the format itself, so the fragment stands in the root that the
        // check expects and no finding about the root's name is added.
        const std::string root =
            Norvik::Text::toUtf8(Norvik::Mapping::mappingFormat(row.file).rootName);
        TestSupport::TempDir dir;
        std::vector<Finding> findings;
        Tshost::Check::checkMappingFile(
            row.file,
            Norvik::Text::toUtf16(dir.write("m" + suffixOf(row.file),
                                            "<" + root + ">" + row.content + "</" + root + ">")),
            findings);
        // The first finding of the kind is taken, whatever else is reported. A misspelt state
        // attribute, for one, also leaves its entry without a state.
        const auto found = std::find_if(findings.begin(), findings.end(),
                                        [&](const Finding& f) { return f.kind == row.kind; });
        ASSERT_NE(found, findings.end()) << describe(findings);
        // Rows that begin with the message's own opening words give it in full and are compared
        // whole. A substring search would miss an unwanted ending: for q or colour the message has
        // to stop after the list of attributes, without a "did you mean" behind it.
        if (row.says.rfind("unknown attribute", 0) == 0)
            EXPECT_EQ(found->message, row.says);
        else
            EXPECT_NE(found->message.find(row.says), std::string::npos) << found->message;
    }
}

// The root element is never an entry, also when it is named answer: its answer children are.
TEST(CheckMessage, RootNamedAnswerIsReportedAsTheRoot) {
    TestSupport::TempDir dir;
    std::vector<Finding> findings;
    // The root carries the attributes of an entry, A with state 1, and has one real entry inside,
    // B with state 2. Reading the root as an entry would show in the counts below.
    const auto summary = Tshost::Check::checkMappingFile(
        MappingKind::Product,
        Norvik::Text::toUtf16(dir.write("m_products.xml",
                                        "<answer product_class=\"A\" state=\"1\">\n"
                                        "  <answer product_class=\"B\" state=\"2\"/>\n</answer>")),
        findings);
    // B's state 2 is beyond the two states of a one-entry table, which is a finding of its own.
    ASSERT_EQ(findings.size(), 2u) << describe(findings);
    EXPECT_EQ(findings[1].kind, FindingKind::StateOutOfRange);
    EXPECT_EQ(findings[0].kind, FindingKind::RootName);
    EXPECT_EQ(findings[0].line, 1u);
    EXPECT_EQ(findings[0].message,
              "root element <answer> is not <product_evidence>: the plug-in does not check the "
              "name and reads its answer children all the same");
    // B alone. If the root were taken as an entry, this would be 2 and state 2 would be within the
    // count.
    EXPECT_EQ(summary.entriesRead, 1u);
    // One more than the highest state in the file: B's state 2 needs the states 0 to 2. One
    // distinct key gives the question only 2 states, and this difference is the finding about the
    // range.
    EXPECT_EQ(summary.statesUsed, 3);
}

// A key is shown bare unless one of its characters could be taken for the message's own.
TEST(CheckMessage, QuotesAKeyOnlyWhenItsCharactersNeedIt) {
    // White space, a comma, a parenthesis or a control character makes the key appear in quotes,
    // because in a message such as (7, J01) it could not be told from the text around it. Other
    // characters stay bare, including é, the control character U+0080 and the ~ at the end of
    // printable ASCII.
    const struct {
        std::u16string key;
        std::string shown;
    } rows[] = {
        {u"LX-200", "LX-200"},
        {u"caf\u00e9\u0080", "caf\xC3\xA9\xC2\x80"},
        {u"", "\"\""},
        {u"a b", "\"a b\""},
        {u" a", "\" a\""},
#if !defined(_WIN32)               // Windows' C runtime counts U+00A0 as white space
        {u"a\u00a0", "a\xC2\xA0"}, // no white space to XML
#endif
        {u"a,b", "\"a,b\""},
        {u"(a", "\"(a\""},
        {u"a)", "\"a)\""},
        {u"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {u"a\u0001", "\"a\\x01\""},
        {u"a\u001f", "\"a\\x1F\""},
        {u"a\u007f", "\"a\\x7F\""},
        {u"a\u0020b~", "\"a b~\""},
        {u"~!", "~!"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(Tshost::Check::shown(row.key), row.shown);
    }
}

} // namespace
