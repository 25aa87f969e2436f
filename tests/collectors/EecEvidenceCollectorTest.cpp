/*
 * Checks how the eec collector turns an event id and the code inside EventData into a state. The
 * fixture writes one small mapping file and sets the model name, but does not load it: a test does
 * so through providesEvidence or getStateCount, and until then getState answers 0. Parameters may
 * be given before or after loading, and each getState call uses the latest ones.
 */
#include "collectors/EecEvidenceCollector.h"

#include "CollectorTestSupport.h"
#include "TestSupport.h"
#include "common/StringFunctions.h"

#include <gtest/gtest.h>

namespace {

using Norvik::Text::toUtf16;
using TestSupport::LogEntry;
using TestSupport::setParameter;

const LogEntry kAnswerZero{2, "Answer 0 is associated with an eventid/eec pair, but 0 is reserved "
                              "for no extended error code!"};

class EecEvidenceCollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("m_eecs.xml", R"(<eec_evidence>
            <answer event_id="42" eec="1A2B" state="5"/>
            <answer event_id="42" eec="" state="2"/>
            <answer event_id="0" eec="FF" state="7"/>
            <answer event_id="9" eec="Z" state="0"/>
        </eec_evidence>)");
        setParameter(collector, "ModelBaseName", dir.file("m"));
    }

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    EecEvidenceCollector collector;
};

TEST_F(EecEvidenceCollectorTest, LooksUpEventIdAndCode) {
    struct Row {
        const char* eventId;
        const char* eventData;
        int state;
    };
    // The id is read as a number, so 042 is 42, while an empty id or x reads as 0 and finds the FF
    // entry. The code is compared exactly: lower case or a leading space misses. EventData without
    // a code asks for the empty code, which event 42 maps to 2.
    const Row rows[] = {
        {"42", "EC=1A2B,", 5},  {"042", "a=b,EC=1A2B,c", 5}, {"42", "EC=1a2b,", 0},
        {"42", "EC= 1A2B,", 0}, {"43", "EC=1A2B,", 0},       {"42", "nothing", 2},
        {"", "EC=FF,", 7},      {"x", "EC=FF,", 7},
    };
    // Four entries plus the state 0. This call also loads the file, which the getState calls below
    // rely on.
    ASSERT_EQ(collector.getStateCount(), 5);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.eventId) + " " + row.eventData);
        setParameter(collector, "EventId", row.eventId);
        setParameter(collector, "EventData", row.eventData);
        EXPECT_EQ(collector.getState(), row.state);
    }
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(EecEvidenceCollectorTest, EventDataWithoutCodeEmptiesTheStoredCode) {
    collector.providesEvidence();
    setParameter(collector, "EventId", "42");
    setParameter(collector, "EventData", "EC=1A2B,");
    EXPECT_EQ(collector.getState(), 5);
    // Without the closing comma there is no code, so the stored 1A2B gives way to the empty text
    // and the entry with state 2 is found.
    setParameter(collector, "EventData", "EC=1A2B");
    EXPECT_EQ(collector.getState(), 2);
}

TEST_F(EecEvidenceCollectorTest, FoundAnswerZeroEntryWarnsOncePerCall) {
    collector.providesEvidence();
    setParameter(collector, "EventId", "9");
    setParameter(collector, "EventData", "EC=Z,");
    EXPECT_EQ(collector.getState(), 0);
    EXPECT_EQ(collector.getState(), 0);
    // Two equal messages, one for each of the two calls.
    EXPECT_EQ(log.entries(), std::vector<LogEntry>(2, kAnswerZero));
}

TEST_F(EecEvidenceCollectorTest, GetStateBeforeLoadingAndForeignParameters) {
    EXPECT_TRUE(setParameter(collector, "EventId", "42"));
    EXPECT_TRUE(setParameter(collector, "EventData", "EC=1A2B,"));
    EXPECT_EQ(collector.getState(), 0);
    EXPECT_FALSE(setParameter(collector, "SourceId", "S1"));
    EXPECT_FALSE(setParameter(collector, "ProductClass", "A"));
    EXPECT_TRUE(collector.providesEvidence());
    // The parameters given before loading were kept, and the refused ones changed nothing.
    EXPECT_EQ(collector.getState(), 5);
}

} // namespace
