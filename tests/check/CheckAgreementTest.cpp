// The checker watches the plug-in's own parse instead of printing its parse lines: it must report
// the same parse messages, in the parser's own words and at the same places, as the plug-in's
// reader prints, hold the same table, and print nothing, on files that stress the parser's
// settings.

#include "TestSupport.h"
#include "check/MappingCheck.h"
#include "common/StringFunctions.h"
#include "mapping/ProductMap.h"
#include "support/ParseLines.h"
#include "support/StdoutRedirect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Norvik::Mapping::MappingKind;
using Tshost::Check::Finding;

/// "LINE:COLUMN MESSAGE" for each parse line the plug-in printed.
std::vector<std::string> pluginParseLines(const std::string& printed) {
    // The result has the same shape as that of checkerParseLines, so the two lists can be compared
    // element by element: a message that is missing, extra, moved or out of order makes them
    // differ.
    std::vector<std::string> lines;
    for (const Tshost::Support::ParseLine& line : Tshost::Support::readParseLines(printed))
        lines.push_back(std::to_string(line.line) + ":" + std::to_string(line.column) + " " +
                        line.message);
    return lines;
}

// Drops findings of the other kinds, such as those about states and keys. They are the checker's
// own and have no parse line from the plug-in to match.
std::vector<std::string> checkerParseLines(const std::vector<Finding>& findings) {
    std::vector<std::string> lines;
    for (const Finding& f : findings) {
        if (f.kind == Tshost::Check::FindingKind::ParseError)
            lines.push_back(std::to_string(f.line) + ":" + std::to_string(f.column) + " " +
                            f.message);
    }
    return lines;
}

// Each row's file is read twice from the same path, first by the plug-in's reader and then by the
// checker. What the plug-in prints is the expected value, so the message texts are not written
// down here, only how many there are.
TEST(CheckAgreement, SameEntriesAndParseMessagesAsThePlugIn) {
    struct Row {
        const char* name;
        std::string content;
        std::size_t parseMessages; ///< how many the plug-in prints, to keep the row honest
    };
    // Rows that expect 0 messages matter as much as the broken ones: there the checker must not
    // report a parse error that the plug-in does not print. In the expansion row &a; asks for ten
    // &b;, each of those for ten &c;, and so on through five levels, which makes 10 * 10 * 10 * 10
    // * 10 = 100000 copies of f. The zero byte is added as std::string(1, '\0') because text taken
    // from a plain literal would end at that byte.
    const Row rows[] = {
        {"a plain file", R"(<product_evidence><answer product_class="A" state="1"/>
</product_evidence>)",
         0},
        {"a broken start tag",
         "<product_evidence>\n<answer product_class=\"A\" state=\"1\"/>\n<answer x=\"1\"\n"
         "<answer product_class=\"B\" state=\"2\"/></product_evidence>",
         1},
        {"an undeclared entity",
         "<product_evidence><answer product_class=\"&nope;\"/>"
         "</product_evidence>",
         1},
        {"an external entity is read as empty",
         R"(<!DOCTYPE product_evidence [<!ENTITY ext SYSTEM "elsewhere.xml">]>
<product_evidence>&ext;<answer product_class="A" state="1"/></product_evidence>)",
         1},
        {"an external entity named answer",
         R"(<!DOCTYPE product_evidence [<!ENTITY answer SYSTEM "elsewhere.xml">]>
<product_evidence>&answer;<answer product_class="A" state="1"/></product_evidence>)",
         1},
        {"an external parameter entity",
         R"(<!DOCTYPE product_evidence [<!ENTITY % p SYSTEM "p.dtd"> %p;]>
<product_evidence><answer product_class="A" state="1"/></product_evidence>)",
         1},
        {"an external DTD that is not loaded",
         R"(<!DOCTYPE product_evidence SYSTEM "none.dtd">
<product_evidence>&answer;<answer product_class="A" state="1"/></product_evidence>)",
         0},
        {"defaults from the internal DTD",
         R"(<!DOCTYPE product_evidence [
  <!ATTLIST answer state CDATA "7" product_class NMTOKEN #IMPLIED>
]>
<product_evidence><answer product_class="  A  "/></product_evidence>)",
         0},
        {"entities nested past the expansion limit",
         R"(<!DOCTYPE product_evidence [
<!ENTITY a "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY b "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">
<!ENTITY c "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;"><!ENTITY d "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">
<!ENTITY e "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;"><!ENTITY f "x">
]>
<product_evidence><answer product_class="A" state="1"/>&a;
<answer product_class="B" state="2"/></product_evidence>)",
         1},
        {"an attribute given twice",
         "<product_evidence><answer product_class=\"A\" state=\"1\"/>"
         "<answer state=\"1\" state=\"2\"/></product_evidence>",
         1},
        {"text after the root",
         "<product_evidence><answer product_class=\"A\" state=\"1\"/>"
         "</product_evidence>\ntrailing",
         1},
        {"bytes that are not UTF-8",
         "<product_evidence><answer product_class=\"A\" state=\"1\"/>"
         "<answer product_class=\"\xC3\x28\" state=\"2\"/></product_evidence>",
         1},
        {"an encoding declaration that contradicts the bytes",
         "<?xml version=\"1.0\" encoding=\"UTF-16\"?><product_evidence>"
         "<answer product_class=\"A\" state=\"1\"/></product_evidence>",
         1},
        {"UTF-16 with a byte-order mark",
         TestSupport::utf16FileBytes(u"<p>\n<answer state=\"2\"/></p>"), 0},
        {"&nbsp; and %lp_ents; are prepared as the plug-in prepares them",
         R"(<!DOCTYPE product_evidence [ %lp_ents; ]>
<product_evidence><answer product_class="A&nbsp;B" state="1"/></product_evidence>)",
         0},
        {"answers in comments, CDATA and processing instructions",
         R"(<product_evidence><!-- <answer product_class="X" state="1"/> -->
<![CDATA[<answer product_class="Y" state="1"/>]]><?answer?><?other?>
<answer product_class="A" state="1"/></product_evidence>)",
         0},
        {"an entity reference named answer and an entity with answers in it",
         R"(<!DOCTYPE product_evidence [<!ENTITY answer "x">
<!ENTITY two "<answer product_class='Q' state='1'/>&answer;">]>
<product_evidence>&answer;&two;<answer product_class="A" state="1"/></product_evidence>)",
         0},
        {"cut off inside an element's text",
         "<product_evidence><answer product_class=\"A\" state=\"1\"/>text", 1},
        {"cut off inside a comment",
         "<product_evidence><answer product_class=\"A\" state=\"1\"/><!-- cut", 1},
        {"a zero byte inside the file",
         "<product_evidence><answer product_class=\"A\" state=\"1\"/>" + std::string(1, '\0') +
             "<answer/></product_evidence>",
         1},
    };
    // A row that fails does not stop the loop, as the checks below are EXPECTs; the trace then
    // tells which row it was.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir dir;
        // Both readers get this one UTF-16 path, so a difference between them cannot come from the
        // file or its name.
        const std::u16string file = Norvik::Text::toUtf16(dir.write("m_products.xml", row.content));

        // Must stand before readProductMap, which prints its parse lines to stdout while it reads.
        // stop() hands over the captured text and has to come before the second redirect begins.
        Tshost::Support::StdoutRedirect capture;
        const Norvik::Mapping::ProductMap table = Norvik::Mapping::readProductMap(file);
        const std::vector<std::string> expected = pluginParseLines(capture.stop());
        // Guards the row itself: if its file no longer provoked a message, two empty lists would
        // agree below and the row would test nothing.
        EXPECT_EQ(expected.size(), row.parseMessages);

        // A second capture for the checker alone, so that what the plug-in printed is not counted
        // against it.
        Tshost::Support::StdoutRedirect quiet;
        std::vector<Finding> findings;
        const auto summary = Tshost::Check::checkMappingFile(MappingKind::Product, file, findings);
        EXPECT_EQ(quiet.stop(), "") << "the checker's parse wrote parse lines";

        // Compares order and number as well as place and words, since both sides are vectors.
        EXPECT_EQ(checkerParseLines(findings), expected);
        // Holds for the broken files too: however many entries the plug-in keeps when the parse
        // fails, the checker must count as many distinct keys. Entries that share a key count
        // once.
        EXPECT_EQ(summary.distinctKeys, table.size());
    }
}

} // namespace
