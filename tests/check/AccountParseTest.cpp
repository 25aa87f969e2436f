// check and explain parse each mapping file once: the account takes the plug-in's table and every
// position from the same parse, whatever state the file is in.

#include "TestSupport.h"
#include "check/MappingCheck.h"
#include "common/StringFunctions.h"
#include "explain/CaseExplainer.h"
#include "xml/XmlParserSettings.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

namespace {

// How many parses `command` sets up.
std::size_t parsesOf(const std::function<void()>& command) {
    // The counter covers the whole process and all its threads, so only the difference across the
    // command says anything, and a parse running elsewhere meanwhile would be counted too.
    const std::size_t before = Norvik::Xml::XmlParserSettings::parsesSetUp();
    command();
    return Norvik::Xml::XmlParserSettings::parsesSetUp() - before;
}

// Runs both commands on the same files and expects one parse for each file that exists. A second
// parse made just to find positions, or to retry a broken file, would raise the count above files.
TEST(MappingAccount, CheckAndExplainParseEachFileOnce) {
    const struct {
        const char* name;
        const char* products; ///< null: no such file
        const char* events;
        const char* eecs;
        // Counts files that exist, not files that parse well: an empty file and one that is no XML
        // count, a null one does not. The third row therefore gives 1 + 1 + 0 = 2.
        std::size_t files; ///< the files there are to parse
    } rows[] = {
        {"three plain files",
         "<product_evidence>\n  <answer product_class=\"A\" state=\"1\"/>\n</product_evidence>",
         "<event_evidence>\n  <answer source_id=\"S\" event_id=\"1\" state=\"1\"/>\n"
         "</event_evidence>",
         "<eec_evidence>\n  <answer event_id=\"1\" eec=\"E\" state=\"1\"/>\n</eec_evidence>", 3},
        {"a file cut short, one with a duplicate, one missing",
         "<product_evidence>\n  <answer product_class=\"A\" state=\"1\"/>\n  <answer",
         "<event_evidence><answer source_id=\"S\" event_id=\"1\" state=\"1\"/>"
         "<answer source_id=\"S\" event_id=\"1\" state=\"2\"/></event_evidence>",
         nullptr, 2},
        {"an empty file and a file that is no XML", "", "not XML at all", nullptr, 2},
        {"no files", nullptr, nullptr, nullptr, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh directory for each row keeps a file written by an earlier row from standing in
        // for one that this row leaves out.
        TestSupport::TempDir dir;
        const std::u16string model = Norvik::Text::toUtf16(dir.write("m.net", ""));
        if (row.products != nullptr)
            dir.write("m_products.xml", row.products);
        if (row.events != nullptr)
            dir.write("m_events.xml", row.events);
        if (row.eecs != nullptr)
            dir.write("m_eecs.xml", row.eecs);

        EXPECT_EQ(parsesOf([&] { Tshost::Check::checkModel(model); }), row.files) << "check";
        // These values name the entries in the first row, product class A and source S with event
        // 1, so explain has something to find there.
        const std::vector<Tshost::Explain::CaseParameter> parameters = {{u"ModelNetFile", model},
                                                                        {u"ProductClass", u"A"},
                                                                        {u"SourceId", u"S"},
                                                                        {u"EventId", u"1"},
                                                                        {u"EventData", u"EC=E,"}};
        // The files are the ones check has just read, and the full count is expected again:
        // explain does its own parse of each and takes nothing over from check.
        EXPECT_EQ(parsesOf([&] { Tshost::Explain::explainCase(model, parameters); }), row.files)
            << "explain";
    }
}

} // namespace
