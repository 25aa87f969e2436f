/*
 * Checks the product collector, which walks its table in order and compares the product class
 * without regard to case. Each answer-0 entry the walk reaches logs a warning, so the tests
 * compare messages as well as states. The fixture offers one collector and a helper that writes a
 * file and loads it; since a collector reads its file once, tests that need several tables make
 * further collectors. Loading happens in providesEvidence or getStateCount, and getState works on
 * whatever table is there.
 */
#include "collectors/ProductEvidenceCollector.h"

#include "CollectorTestSupport.h"
#include "TestSupport.h"
#include "support/StdoutRedirect.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using TestSupport::LogEntry;
using TestSupport::setParameter;

const LogEntry kAnswerZero{
    2, "Answer 0 is associated with a productclass, but 0 is reserved for no productclass!"};

// Wraps the answers in the root element; an empty argument gives a valid file without entries.
std::string productFile(const std::string& answers) {
    return "<product_evidence>" + answers + "</product_evidence>";
}

class ProductEvidenceCollectorTest : public ::testing::Test {
protected:
    // A loaded collector over a product file with `answers`.
    ProductEvidenceCollector& loaded(const std::string& answers) {
        dir.write("m_products.xml", productFile(answers));
        setParameter(collector, "ModelBaseName", dir.file("m"));
        EXPECT_TRUE(collector.providesEvidence());
        return collector;
    }

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    ProductEvidenceCollector collector;
};

TEST_F(ProductEvidenceCollectorTest, WalkIgnoresCaseAndWarnsForEveryAnswerZeroPassed) {
    struct Row {
        const char* name;
        const char* answers;
        const char* productClass;
        int state;
        std::size_t warnings;
    };
    // Table order is not file order: abc comes first in the twins' file, yet ABC with state 3 is
    // found. The walk stops at its match, so with A and B at state 0 and C at 3, asking for c
    // passes two warnings, a stops at the first, and z runs to the end and collects both.
    const Row rows[] = {
        {"other case matches", R"(<answer product_class="ABC" state="2"/>
            <answer product_class="def" state="1"/>)",
         "abc", 2, 0},
        {"upper case finds lower", R"(<answer product_class="ABC" state="2"/>
            <answer product_class="def" state="1"/>)",
         "DEF", 1, 0},
        {"no match answers 0 silently", R"(<answer product_class="ABC" state="2"/>)", "xyz", 0, 0},
        {"of two case twins the first in table order wins",
         R"(<answer product_class="abc" state="5"/><answer product_class="ABC" state="3"/>)", "Abc",
         3, 0},
        {"answer-0 entries before the match warn", R"(<answer product_class="A" state="0"/>
            <answer product_class="B" state="0"/><answer product_class="C" state="3"/>)",
         "c", 3, 2},
        {"no match warns for every answer-0 entry", R"(<answer product_class="A" state="0"/>
            <answer product_class="B" state="0"/><answer product_class="C" state="3"/>)",
         "z", 0, 2},
        {"a matching answer-0 entry warns once", R"(<answer product_class="A" state="0"/>
            <answer product_class="B" state="0"/><answer product_class="C" state="3"/>)",
         "a", 0, 1},
        {"empty class matches only the empty key", R"(<answer product_class="A" state="1"/>
            <answer state="7"/>)",
         "", 7, 0},
        {"class is stored untrimmed", R"(<answer product_class="A" state="1"/>)", " A", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProductEvidenceCollector leaf;
        dir.write("t_products.xml", productFile(row.answers));
        setParameter(leaf, "ModelBaseName", dir.file("t"));
        setParameter(leaf, "ProductClass", row.productClass);
        leaf.providesEvidence();
        // Drops anything logged while the file was loaded, so the comparison below covers getState
        // alone.
        log.clear();
        EXPECT_EQ(leaf.getState(), row.state);
        // A row with 0 warnings compares with an empty vector, so an unexpected message fails it
        // too.
        EXPECT_EQ(log.entries(), std::vector<LogEntry>(row.warnings, kAnswerZero));
    }
}

TEST_F(ProductEvidenceCollectorTest, WarningsRepeatOnEveryCall) {
    loaded(R"(<answer product_class="A" state="0"/>)");
    setParameter(collector, "ProductClass", "a");
    EXPECT_EQ(collector.getState(), 0);
    EXPECT_EQ(collector.getState(), 0);
    EXPECT_EQ(log.entries(), std::vector<LogEntry>(2, kAnswerZero));
}

TEST_F(ProductEvidenceCollectorTest, StateCountIsEntriesPlusOne) {
    // Keys that differ in case are separate entries although the lookup ignores case, while the
    // second A is a duplicate and is dropped: A and a make two entries, plus one is 3.
    EXPECT_EQ(loaded(R"(<answer product_class="A" state="1"/><answer product_class="a" state="2"/>
                       <answer product_class="A" state="3"/>)")
                  .getStateCount(),
              3);
    ProductEvidenceCollector empty;
    dir.write("e_products.xml", productFile(""));
    setParameter(empty, "ModelBaseName", dir.file("e"));
    EXPECT_EQ(empty.getStateCount(), 1);
}

TEST_F(ProductEvidenceCollectorTest, ReadsOnFirstNeedOnly) {
    dir.write("m_products.xml", productFile(R"(<answer product_class="A" state="4"/>)"));
    setParameter(collector, "ModelBaseName", dir.file("m"));
    setParameter(collector, "ProductClass", "A");
    EXPECT_EQ(collector.getState(), 0) << "getState must not read the file";
    // This call is what reads the file; the parameters set before it apply to the table at once.
    EXPECT_EQ(collector.getStateCount(), 2);
    EXPECT_EQ(collector.getState(), 4);

    // Neither a new model name nor a changed file causes a second reading.
    dir.write("n_products.xml", productFile(R"(<answer product_class="A" state="9"/>
                                               <answer product_class="B" state="8"/>)"));
    // Either kind of second reading would show below: the new name's file would give 3 states and
    // answer 9, the emptied old file 1 state and answer 0.
    setParameter(collector, "ModelBaseName", dir.file("n"));
    dir.write("m_products.xml", productFile(""));
    EXPECT_TRUE(collector.providesEvidence());
    EXPECT_EQ(collector.getStateCount(), 2);
    EXPECT_EQ(collector.getState(), 4);
}

TEST_F(ProductEvidenceCollectorTest, ParametersReplaceEarlierValues) {
    loaded(R"(<answer product_class="A" state="1"/><answer product_class="" state="6"/>)");
    EXPECT_TRUE(setParameter(collector, "ProductClass", "A"));
    EXPECT_EQ(collector.getState(), 1);
    EXPECT_TRUE(setParameter(collector, "ProductClass", ""));
    EXPECT_EQ(collector.getState(), 6);
    // Parameter names keep their case. The refused call must leave the empty class in place, as
    // taking the A would bring the state back to 1.
    EXPECT_FALSE(setParameter(collector, "productclass", "A"));
    EXPECT_EQ(collector.getState(), 6);
    EXPECT_FALSE(setParameter(collector, "SourceId", "A"));
    EXPECT_FALSE(setParameter(collector, "EventData", "EC=1,"));
}

TEST_F(ProductEvidenceCollectorTest, MissingFileGivesOneStateAndNoMessage) {
    setParameter(collector, "ModelBaseName", dir.file("absent"));
    setParameter(collector, "ProductClass", "A");
    // Catches what reading a missing file might print to standard output, which the log capture
    // would not necessarily see.
    Tshost::Support::StdoutRedirect out;
    EXPECT_TRUE(collector.providesEvidence());
    EXPECT_EQ(collector.getStateCount(), 1);
    EXPECT_EQ(collector.getState(), 0);
    EXPECT_EQ(out.stop(), "");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(ProductEvidenceCollectorTest, NoModelBaseNameReadsFromCurrentDirectory) {
    dir.write("_products.xml", productFile(R"(<answer product_class="Here" state="5"/>)"));
    // Without a model name the file name is the bare suffix, looked up in the working directory.
    // That directory belongs to the whole process, so it is saved first and the test gives up if
    // that fails.
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    setParameter(collector, "ProductClass", "here");
    // Held in a variable so that the directory is restored before any expectation is checked.
    // getState can follow afterwards because the table is already in memory.
    const bool provides = collector.providesEvidence();
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_TRUE(provides);
    EXPECT_EQ(collector.getState(), 5);
}

} // namespace
