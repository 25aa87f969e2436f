/*
 * Drives the composite collector through its public interface: its fixed answers, the passing on
 * of parameters to its three leaves, and the mapping files those leaves then read. The file tests
 * write models whose entries all carry one state number, so the number a leaf answers shows which
 * model it read. A test first names the model, then calls states(), which sets the lookup
 * parameters and asks each leaf in turn.
 */
#include "collectors/ProductEventEvidenceCollector.h"

#include "CollectorTestSupport.h"
#include "TestSupport.h"
#include "common/StringFunctions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using Norvik::Text::toUtf16;
using TestSupport::setParameter;
using TestSupport::text;

TEST(CompositeTest, ConstantAnswersAndChildren) {
    ProductEventEvidenceCollector composite;
    EXPECT_EQ(text(composite.getId()), "ProductEventEvidenceCollector");
    EXPECT_EQ(text(composite.getName()), "ProductEventEvidenceCollector");
    EXPECT_FALSE(composite.providesEvidence());
    EXPECT_EQ(composite.getStateCount(), 0);
    EXPECT_EQ(composite.getState(), 0);
    // The composite has no states, so a description asked for out of range must come back as an
    // empty text.
    EXPECT_EQ(composite.getDescription(3).length, 0);
    ASSERT_EQ(composite.getChildCount(), 3);
    const char* const ids[] = {"WHAT_PRODUCT", "WHAT_EVENT", "WHAT_EEC"};
    for (std::int32_t i = 0; i < 3; ++i) {
        ASSERT_NE(composite.getChild(i), nullptr);
        EXPECT_EQ(text(composite.getChild(i)->getId()), ids[i]);
        // Asking twice must give the same object, since callers set up a leaf through one call and
        // query it through another.
        EXPECT_EQ(composite.getChild(i), composite.getChild(i));
    }
    // One past the end and below zero both give null, so a host may probe an index without
    // checking the count first.
    EXPECT_EQ(composite.getChild(3), nullptr);
    EXPECT_EQ(composite.getChild(-1), nullptr);
}

TEST(CompositeTest, HandsEveryParameterToEveryLeafAndAnswersWhetherOneTookIt) {
    struct Row {
        const char* name;
        bool taken;
    };
    // Names are compared with their case, so "modelnetfile" is refused. The value "x" names no
    // model that exists, which shows that the answer tells only whether the name was taken, not
    // whether files were found.
    const Row rows[] = {
        {"ModelNetFile", true},  {"ModelBaseName", true}, {"ProductClass", true},
        {"SourceId", true},      {"EventId", true},       {"EventData", true},
        {"modelnetfile", false}, {"Unknown", false},      {"", false},
    };
    ProductEventEvidenceCollector composite;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(setParameter(composite, row.name, "x"), row.taken);
    }
}

// Each test gets its own fixture object and so its own temp folder; models written by one test
// cannot answer for another.
class CompositeFilesTest : public ::testing::Test {
protected:
    // Writes the three mapping files under `base` in the temp folder, each with one entry whose
    // state is `state`.
    void writeModel(const std::string& base, int state) {
        const std::string s = std::to_string(state);
        dir.write(base + "_products.xml", "<product_evidence><answer product_class=\"P\" state=\"" +
                                              s + "\"/></product_evidence>");
        dir.write(base + "_events.xml",
                  "<event_evidence><answer source_id=\"S\" event_id=\"1\" state=\"" + s +
                      "\"/></event_evidence>");
        dir.write(base + "_eecs.xml", "<eec_evidence><answer event_id=\"1\" eec=\"E\" state=\"" +
                                          s + "\"/></eec_evidence>");
    }

    // Asks for the one entry that writeModel puts into each file and returns the states in child
    // order: product, event, code. The model name must have been set before the call.
    std::vector<std::int32_t> states(ProductEventEvidenceCollector& composite) {
        setParameter(composite, "ProductClass", "P");
        setParameter(composite, "SourceId", "S");
        setParameter(composite, "EventId", "1");
        // The comma is needed: without it the cut code is empty and the entry with eec "E" would
        // not match.
        setParameter(composite, "EventData", "EC=E,");
        std::vector<std::int32_t> out;
        for (std::int32_t i = 0; i < composite.getChildCount(); ++i) {
            // The leaf must be asked for evidence before its state. The result is dropped because
            // the state tells enough: a leaf that found no files answers 0, which no model here
            // uses.
            composite.getChild(i)->providesEvidence();
            out.push_back(composite.getChild(i)->getState());
        }
        return out;
    }

    TestSupport::TempDir dir;
};

TEST_F(CompositeFilesTest, ModelNetFileReachesEveryLeafAsModelBaseName) {
    writeModel("printer", 4);
    writeModel("models.v2", 9); // what cutting at a dot in the folder name would read
    ProductEventEvidenceCollector composite;
    EXPECT_TRUE(setParameter(composite, "ModelNetFile", dir.file("printer.net")));
    EXPECT_EQ(states(composite), (std::vector<std::int32_t>{4, 4, 4}));
}

TEST_F(CompositeFilesTest, DotInFolderNameIsNotCut) {
    std::filesystem::create_directory(dir.file("models.v2"));
    writeModel("models.v2/printer", 5);
    writeModel("models", 9); // what cutting at the folder's dot would read
    ProductEventEvidenceCollector composite;
    EXPECT_TRUE(setParameter(composite, "ModelNetFile", dir.file("models.v2/printer")));
    EXPECT_EQ(states(composite), (std::vector<std::int32_t>{5, 5, 5}));
}

// Given as ModelNetFile, "m.x" would be cut to "m", for which no files exist, and the states would
// be 0 instead of 6.
TEST_F(CompositeFilesTest, ModelBaseNameGivenDirectlyIsNotCut) {
    writeModel("m.x", 6);
    ProductEventEvidenceCollector composite;
    EXPECT_TRUE(setParameter(composite, "ModelBaseName", dir.file("m.x")));
    EXPECT_EQ(states(composite), (std::vector<std::int32_t>{6, 6, 6}));
}

TEST_F(CompositeFilesTest, TwoCompositesAreIndependent) {
    writeModel("one", 1);
    writeModel("two", 2);
    // Held by pointer so that it can be destroyed while the second composite is still in use.
    auto first = std::make_unique<ProductEventEvidenceCollector>();
    ProductEventEvidenceCollector second;
    setParameter(*first, "ModelNetFile", dir.file("one.net"));
    setParameter(second, "ModelNetFile", dir.file("two.net"));
    EXPECT_EQ(states(*first), (std::vector<std::int32_t>{1, 1, 1}));
    // The second composite has not been asked for evidence yet, so it has to do its reading and
    // its lookups after the first is gone.
    first.reset();
    EXPECT_EQ(states(second), (std::vector<std::int32_t>{2, 2, 2}));
}

} // namespace
