// The built plug-in, loaded like a host loads it: the library, the two exports, and the collector
// interface, with real mapping files in a temp folder. Like a host it knows the plug-in only
// through the binary contract's headers, and loads it with tshost_support, which knows no more.

#include "norvik/collector/EvidenceCollector.h"
#include "norvik/plugin/HostParameters.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"
#include "support/ParseLines.h"
#include "support/PluginLibrary.h"
#include "support/StdoutRedirect.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Norvik::Text::toUtf16;
using TestSupport::LogEntry;

// Holds the loaded library and a temp folder for one test. Collectors are not owned here: a test
// hands each one it got from load() back to unload() before it ends.
class PluginEndToEnd : public ::testing::Test {
protected:
    Norvik::EvidenceCollector* load() const { return library.load(); }
    void unload(Norvik::EvidenceCollector* collector) const { library.unload(collector); }

    // Passes UTF-8 texts as the records of the binary contract. Both records point into n and v,
    // which are gone on return, so the plug-in has to copy what it wants to keep during the call.
    static bool set(Norvik::EvidenceCollector& collector, const std::string& name,
                    const std::string& value) {
        const Norvik::WideString n = Norvik::Text::toWide(Norvik::Text::toUtf16(name));
        const Norvik::WideString v = Norvik::Text::toWide(Norvik::Text::toUtf16(value));
        return collector.setParameter({n.data(), static_cast<std::int32_t>(n.size())},
                                      {v.data(), static_cast<std::int32_t>(v.size())});
    }

    static std::string text(const Norvik::StringRef& ref) {
        return Norvik::Text::toUtf8(Norvik::Text::toText(ref));
    }

    // The product file has a document type with an entity reference that is not defined in it, and
    // an &nbsp; in a class name; its entries must be read all the same. "ClassA" and "classa"
    // differ only in case, so a lookup that ignores case must settle for the first.
    void writeModel() {
        dir.write("m1_products.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE product_evidence SYSTEM "products.dtd" [ %lp_ents; ]>
<product_evidence>
  <!-- generated -->
  <answer product_class="Accessory" state="0"/>
  <answer product_class="ClassA" state="1"/>
  <answer product_class="ClassB&nbsp;Plus" state="2"/>
  <answer product_class="classa" state="3"/>
</product_evidence>
)");
        // Never closed: the parser reports it, the complete entries are kept.
        dir.write("m1_events.xml", R"(<event_evidence>
  <answer source_id="SRC1" event_id="1001" state="4"/>
  <answer source_id="SRC1" event_id="1002" state="1"/>
)");
        // Entries share an event id or a code with one another, so both parts of the key have to
        // match. The pair 1001/FFFF has state 0 to bring about the warning about the reserved
        // answer.
        dir.write("m1_eecs.xml", R"(<eec_evidence>
  <answer event_id="1001" eec="12AB" state="2"/>
  <answer event_id="1001" eec="FFFF" state="0"/>
  <answer event_id="1002" eec="12AB" state="1"/>
</eec_evidence>
)");
    }

    // Declared before the temp folder, so it is destroyed after it.
    const Tshost::Support::PluginLibrary library{PLUGIN_PATH};
    TestSupport::TempDir dir;
};

TEST_F(PluginEndToEnd, TypicalRun) {
    writeModel();
    TestSupport::LogCapture log;
    Norvik::EvidenceCollector* composite = load();
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(text(composite->getId()), "ProductEventEvidenceCollector");
    EXPECT_EQ(text(composite->getName()), "ProductEventEvidenceCollector");
    EXPECT_FALSE(composite->providesEvidence());

    // No m1.net is written; the path serves only to derive the base name of the three mapping
    // files.
    EXPECT_TRUE(set(*composite, "ModelNetFile", dir.file("m1.net")));
    // Differs in case from the entries on purpose: both "ClassA" with state 1 and "classa" with
    // state 3 would fit, and the first must win.
    EXPECT_TRUE(set(*composite, "ProductClass", "CLASSA"));
    EXPECT_TRUE(set(*composite, "SourceId", "SRC1"));
    EXPECT_TRUE(set(*composite, "EventId", "1001"));
    EXPECT_TRUE(set(*composite, "EventData", "x=1,EC=12AB,y=2"));
    EXPECT_FALSE(set(*composite, "Operator", "me"));

    ASSERT_EQ(composite->getChildCount(), 3);
    struct Expected {
        const char* id;
        const char* name;
        std::int32_t states;
        std::int32_t state;
    };
    // The number of states is the number of entries plus one for state 0: 4 + 1, 2 + 1 and 3 + 1.
    // The state is that of the entry matching the parameters set above, such as 4 for SRC1 with
    // 1001.
    const Expected expected[] = {
        {"WHAT_PRODUCT", "ProductEvidenceCollector", 5, 1},
        {"WHAT_EVENT", "EventEvidenceCollector", 3, 4},
        {"WHAT_EEC", "EecEvidenceCollector", 4, 2},
    };
    // Capture has to begin before the leaves are asked for evidence, because that is when they
    // read their files and the parser prints its message.
    Tshost::Support::StdoutRedirect out;
    for (std::int32_t i = 0; i < 3; ++i) {
        Norvik::EvidenceCollector* leaf = composite->getChild(i);
        SCOPED_TRACE(expected[i].id);
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(text(leaf->getId()), expected[i].id);
        EXPECT_EQ(text(leaf->getName()), expected[i].name);
        EXPECT_TRUE(leaf->providesEvidence());
        EXPECT_EQ(leaf->getStateCount(), expected[i].states);
    }
    const std::string printed = out.stop();
    const std::vector<std::string> lines = Tshost::Support::splitLines(printed);
    // Of the three files only the unclosed event file gives a message. This has to be an ASSERT,
    // as the checks below read the first line and the last character.
    ASSERT_EQ(lines.size(), 1u) << printed;
    EXPECT_TRUE(Tshost::Support::readParseLine(lines[0])) << printed;
    EXPECT_EQ(printed.back(), '\n');

    for (std::int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(composite->getChild(i)->getState(), expected[i].state) << expected[i].id;
    // The product walk passed the answer-0 entry "Accessory" before it found "ClassA".
    const LogEntry productWarning{
        2, "Answer 0 is associated with a productclass, but 0 is reserved for no productclass!"};
    // The whole log is compared, so the event and code lookups must have added nothing: the
    // entries they matched have states 4 and 2.
    EXPECT_EQ(log.entries(), std::vector<LogEntry>{productWarning});

    // New parameters, new answers; the files are not read again.
    log.clear();
    set(*composite, "ProductClass", "ClassB\xc2\xa0Plus");
    set(*composite, "EventData", "EC=FFFF,");
    // The bytes C2 A0 are UTF-8 for U+00A0, the character that &nbsp; stands for, so this matches
    // the third product entry.
    EXPECT_EQ(composite->getChild(0)->getState(), 2);
    // This 0 comes from a matching entry, not from a failed lookup; the warning checked below
    // tells the two apart.
    EXPECT_EQ(composite->getChild(2)->getState(), 0);
    const LogEntry eecWarning{2, "Answer 0 is associated with an eventid/eec pair, but 0 is "
                                 "reserved for no extended error code!"};
    // The order follows the two getState calls. The product warning comes again because the new
    // walk passes "Accessory" once more.
    EXPECT_EQ(log.entries(), (std::vector<LogEntry>{productWarning, eecWarning}));

    // Only a pointer and a length are kept here, so the characters must lie outside the leaf for
    // the check after unload to hold.
    const Norvik::StringRef leafName = composite->getChild(1)->getName();
    unload(composite);
    EXPECT_EQ(text(leafName), "EventEvidenceCollector") << "names outlive the collectors";
}

// A host that goes by the SDK's parameter names reaches every question: each name is spelt as
// the plug-in takes it, as a zero-terminated StringRef of its own length.
TEST_F(PluginEndToEnd, TheSdkParameterNamesAreThoseThePluginTakes) {
    writeModel();
    TestSupport::LogCapture log;
    const std::string model = dir.file("m1.net");
    // Takes off the four characters of ".net", which gives the base name the plug-in itself
    // derives from the model path.
    const std::string base = model.substr(0, model.size() - 4);
    // Both model names lead to the same base name, so the states at the end cannot tell which of
    // them worked; the answer of setParameter checks each name by itself.
    const struct {
        Norvik::StringRef name;
        std::string_view ascii;
        const char* spelling;
        std::string value;
    } rows[] = {
        {Norvik::Parameters::kModelNetFile.ref(), Norvik::Parameters::kModelNetFile.ascii(),
         "ModelNetFile", model},
        {Norvik::Parameters::kModelBaseName.ref(), Norvik::Parameters::kModelBaseName.ascii(),
         "ModelBaseName", base},
        {Norvik::Parameters::kProductClass.ref(), Norvik::Parameters::kProductClass.ascii(),
         "ProductClass", "CLASSA"},
        {Norvik::Parameters::kSourceId.ref(), Norvik::Parameters::kSourceId.ascii(), "SourceId",
         "SRC1"},
        {Norvik::Parameters::kEventId.ref(), Norvik::Parameters::kEventId.ascii(), "EventId",
         "1001"},
        {Norvik::Parameters::kEventData.ref(), Norvik::Parameters::kEventData.ascii(), "EventData",
         "EC=12AB,"},
    };
    Norvik::EvidenceCollector* composite = load();
    ASSERT_NE(composite, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.spelling);
        EXPECT_EQ(row.ascii, row.spelling);
        EXPECT_EQ(text(row.name), row.spelling);
        // Stops the test on null, since the next check reads through the pointer, one unit past
        // the counted length, where the terminating zero must be.
        ASSERT_NE(row.name.chars, nullptr);
        EXPECT_EQ(row.name.chars[row.name.length], Norvik::WideChar{0});
        const Norvik::WideString value = Norvik::Text::toWide(toUtf16(row.value));
        EXPECT_TRUE(composite->setParameter(
            row.name, {value.data(), static_cast<std::int32_t>(value.size())}));
    }
    // Keeps the parser's message about the unclosed event file out of the test output; the text is
    // not checked here.
    Tshost::Support::StdoutRedirect out;
    const std::int32_t expected[] = {1, 4, 2};
    for (std::int32_t i = 0; i < 3; ++i) {
        Norvik::EvidenceCollector* leaf = composite->getChild(i);
        ASSERT_TRUE(leaf->providesEvidence());
        EXPECT_EQ(leaf->getState(), expected[i]) << text(leaf->getId());
    }
    out.stop();
    unload(composite);
}

// Unloading null must do no harm, two loads must give separate collectors, and a model without
// files must leave the leaves usable.
TEST_F(PluginEndToEnd, MissingFilesAndUnloadOfNull) {
    TestSupport::LogCapture log;
    unload(nullptr);
    Norvik::EvidenceCollector* first = load();
    Norvik::EvidenceCollector* second = load();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    set(*first, "ModelNetFile", dir.file("absent.net"));
    // The second collector goes before the first is asked anything, so the first must not depend
    // on it.
    unload(second);
    for (std::int32_t i = 0; i < first->getChildCount(); ++i) {
        // A leaf without a file still provides evidence, with state 0 as its single state and its
        // answer.
        EXPECT_TRUE(first->getChild(i)->providesEvidence());
        EXPECT_EQ(first->getChild(i)->getStateCount(), 1);
        EXPECT_EQ(first->getChild(i)->getState(), 0);
    }
    EXPECT_EQ(first->getChild(3), nullptr);
    unload(first);
    // Absent files are an ordinary case and must leave no log entry.
    EXPECT_TRUE(log.entries().empty());
}

} // namespace
