// Findings point where an editor shows the mistake: the '<' of the element, or the attribute
// itself, counted in the parser's own lines and columns whatever the line ends and encoding.

#include "PrintFindingKind.h"
#include "TestSupport.h"
#include "check/MappingCheck.h"
#include "common/StringFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Norvik::Mapping::MappingKind;
using Tshost::Check::Finding;
using Tshost::Check::FindingKind;

// Each row is written to a file, checked as a product mapping, and judged by the first finding of
// the expected kind. Other findings are ignored, so a row may hold further mistakes without
// breaking the test.
TEST(CheckPosition, FindingsPointAtTheElementOrTheAttribute) {
    struct Row {
        const char* name;
        // A std::string rather than a C string, because the UTF-16 rows hold a zero byte in every
        // ASCII character and a C string would end at the first one.
        std::string content;
        // Picks the finding to compare, and must be one that the content produces: a row without
        // it fails before any position is looked at.
        FindingKind kind;
        std::uint64_t line;
        // Counted from 1 in UTF-16 units, so a character beyond U+FFFF takes two. In the
        // multi-byte row the value starts at column 42, its two characters take 1 + 2 units, the
        // closing quote is at 45, the space at 46 and the attribute at 47.
        std::uint64_t column;
    };
    const Row rows[] = {
        {"an element on its own line",
         "<product_evidence>\n  <answer state=\"1\"/>\n</product_evidence>",
         FindingKind::KeyMissing, 2, 3},
        {"an attribute on the second line of a tag",
         "<product_evidence>\n  <answer product_class=\"A\"\n          state=\"0\"/>\n"
         "</product_evidence>",
         FindingKind::StateZero, 3, 11},
        {"an attribute after multi-byte characters",
         "<product_evidence><answer product_class=\"\xC3\xA9\xF0\x9F\x98\x80\" state=\"0\"/>"
         "</product_evidence>",
         FindingKind::StateZero, 1, 47},
        {"columns in UTF-16 units after 2-, 3- and 4-byte characters",
         // U+0080, U+0800, U+FFFD, U+10000, U+100000: 1 + 1 + 1 + 2 + 2 units
         "<product_evidence><answer product_class=\"\xC2\x80\xE0\xA0\x80\xEF\xBF\xBD"
         "\xF0\x90\x80\x80\xF4\x80\x80\x80\" state=\"0\"/></product_evidence>",
         FindingKind::StateZero, 1, 51},
        {"an attribute whose name occurs in an earlier value",
         "<product_evidence><answer product_class='state=\"x\"' state='-1'/></product_evidence>",
         FindingKind::StateOutOfRange, 1, 53},
        {"CR LF line ends",
         "<product_evidence>\r\n<answer product_class=\"A\" state=\"1\"/>\r\n"
         "<answer product_class=\"A\" state=\"2\"/>\r\n</product_evidence>",
         FindingKind::DuplicateKey, 3, 1},
        {"CR line ends",
         "<product_evidence>\r\r<answer product_class=\" A\" state=\"1\"/>\r"
         "</product_evidence>",
         FindingKind::KeyWhiteSpace, 3, 9},
        {"a byte-order mark is no column",
         "\xEF\xBB\xBF<product_evidence><answer x=\"1\" product_class=\"A\" state=\"1\"/>"
         "</product_evidence>",
         FindingKind::UnknownAttribute, 1, 27},
        {"single-byte encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<product_evidence><answer "
         "product_class=\"\xE9\xE9\" state=\"two\"/></product_evidence>",
         FindingKind::NumberFormat, 2, 46},
        {"the root after a comment and a document type",
         "<?xml version=\"1.0\"?>\n<!-- <products> -->\n<!DOCTYPE products>\n  <products/>",
         FindingKind::RootName, 4, 3},
        {"an answer in a group",
         "<product_evidence><group>\n\n    <answer/></group></product_evidence>",
         FindingKind::NestedAnswer, 3, 5},
        {"an element that an entity brings in",
         "<!DOCTYPE product_evidence [<!ENTITY e \"<answer/>\">]>\n<product_evidence>\n"
         "  <x/>&e;</product_evidence>",
         FindingKind::NestedAnswer, 3, 7},
        // The reference, not where the element before it ends.
        {"an element that an entity brings in after text",
         "<!DOCTYPE product_evidence [<!ENTITY e \"<answer/>\">]>\n<product_evidence>\n"
         "  <x/>\n   text &e;</product_evidence>",
         FindingKind::NestedAnswer, 4, 9},
        {"an entity reference named answer after white space",
         "<!DOCTYPE product_evidence [<!ENTITY answer \"x\">]>\n<product_evidence>\n"
         "  <x/>\n    &answer;</product_evidence>",
         FindingKind::AnswerNode, 4, 5},
        {"UTF-16: an entity reference named answer after white space",
         TestSupport::utf16FileBytes(
             u"<!DOCTYPE product_evidence [<!ENTITY answer \"x\">]>\n"
             u"<product_evidence>\n  <x/>\n    &answer;</product_evidence>"),
         FindingKind::AnswerNode, 4, 5},
        {"XML 1.1 ends a line at NEL: the parser's positions are used",
         "<?xml version=\"1.1\"?>\n<product_evidence>\xC2\x85<answer state=\"-1\"/>"
         "</product_evidence>",
         FindingKind::KeyMissing, 3, 1},
        // Two-byte characters before the element on its line count one column each; the
        // attribute falls back to the element.
        {"Shift_JIS",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<product_evidence>\n"
         "  \x90\xBB\x95\x69<answer product_class=\"\x90\xBB\" state=\"0\"/></product_evidence>",
         FindingKind::StateZero, 3, 5},
        {"EUC-JP",
         "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n<product_evidence>\n"
         "  \xC0\xBD\xC9\xCA<answer product_class=\"\xC0\xBD\" state=\"0\"/></product_evidence>",
         FindingKind::StateZero, 3, 5},
        {"GB2312",
         "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<product_evidence>\n"
         "  \xD6\xC6\xC6\xB7<answer product_class=\"\xD6\xC6\" state=\"0\"/></product_evidence>",
         FindingKind::StateZero, 3, 5},
        {"UTF-16: the element is found, the attribute falls back to it",
         TestSupport::utf16FileBytes(
             u"<product_evidence>\n  <answer state=\"0\"/></product_evidence>"),
         FindingKind::StateZero, 2, 3},
    };
    // The rows share nothing: directory, file and findings are made anew in each pass, so a row
    // can be added or moved freely.
    for (const Row& row : rows) {
        // Failures below report only numbers and a message, so the trace is what tells which row
        // they belong to.
        SCOPED_TRACE(row.name);
        TestSupport::TempDir dir;
        // Must start empty in each pass; a finding left from an earlier row of the same kind would
        // be found first and compared with the wrong position.
        std::vector<Finding> findings;
        // The kind is Product for all rows, which is why the row with a products root expects
        // RootName while the others use product_evidence.
        Tshost::Check::checkMappingFile(
            MappingKind::Product, Norvik::Text::toUtf16(dir.write("m_products.xml", row.content)),
            findings);
        const auto found = std::find_if(findings.begin(), findings.end(),
                                        [&](const Finding& f) { return f.kind == row.kind; });
        // ASSERT and not EXPECT, since the lines below dereference the iterator. It leaves the
        // whole test, so the rows after a failing one are not run.
        ASSERT_NE(found, findings.end());
        // EXPECT lets the column be compared even when the line is wrong, so one run shows both.
        EXPECT_EQ(found->line, row.line) << found->message;
        EXPECT_EQ(found->column, row.column) << found->message;
    }
}

} // namespace
