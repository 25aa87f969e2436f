/*
 * Checks how the event collector looks up a state by source id and event id together. The fixture
 * writes a mapping file and names the model, and the file is read at the first providesEvidence or
 * getStateCount; getState by itself does not load it and answers 0 until then. Both parameters are
 * stored as they come and replaced one at a time, so a test can change one half of the pair and
 * ask again.
 */
#include "collectors/EventEvidenceCollector.h"

#include "CollectorTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::LogEntry;
using TestSupport::setParameter;

const LogEntry kAnswerZero{
    2, "Answer 0 is associated with a sourceid/eventid pair, but 0 is reserved for no event!"};

class EventEvidenceCollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The second answer has no event_id and is stored under 0, and the last one sits at the
        // highest 32-bit id; the rows with unreadable and oversized ids are meant to land on these
        // two.
        dir.write("m_events.xml", R"(<event_evidence>
            <answer source_id="S1" event_id="42" state="3"/>
            <answer source_id="S1" state="8"/>
            <answer source_id="S1" event_id="-7" state="6"/>
            <answer source_id="" event_id="5" state="2"/>
            <answer source_id="S2" event_id="1" state="0"/>
            <answer source_id="S2" event_id="2" state="4"/>
            <answer source_id="S3" event_id="2147483647" state="9"/>
        </event_evidence>)");
        setParameter(collector, "ModelBaseName", dir.file("m"));
    }

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    EventEvidenceCollector collector;
};

TEST_F(EventEvidenceCollectorTest, LooksUpTheExactPair) {
    struct Row {
        const char* sourceId;
        const char* eventId;
        int state;
    };
    // Event ids are read as leading numbers: a space, a plus sign, leading zeros and trailing
    // letters still give 42, text without a leading number gives 0, and 99999999999 is held at
    // 2147483647. Source ids must match exactly, so s1 and S1 with a trailing space find nothing.
    const Row rows[] = {
        {"S1", "42", 3},  {"S1", " 42", 3},         {"S1", "+42", 3},        {"S1", "042", 3},
        {"S1", "42x", 3}, {"s1", "42", 0},          {"S1 ", "42", 0},        {"S1", "43", 0},
        {"S1", "", 8},    {"S1", "x42", 8},         {"S1", "-7", 6},         {"", "5", 2},
        {"S2", "2", 4},   {"S3", "99999999999", 9}, {"S3", "2147483647", 9},
    };
    // Seven entries plus the state 0. Asking for the count also loads the file for the lookups
    // below.
    ASSERT_EQ(collector.getStateCount(), 8);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.sourceId) + "/" + row.eventId);
        setParameter(collector, "SourceId", row.sourceId);
        setParameter(collector, "EventId", row.eventId);
        EXPECT_EQ(collector.getState(), row.state);
    }
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(EventEvidenceCollectorTest, UnsetParametersAreEmptyText) {
    collector.providesEvidence();
    EXPECT_EQ(collector.getState(), 0); // ("", 0) is not in the table
    setParameter(collector, "SourceId", "S1");
    EXPECT_EQ(collector.getState(), 8); // EventId never given reads as 0
}

TEST_F(EventEvidenceCollectorTest, OnlyTheFoundAnswerZeroEntryWarnsOncePerCall) {
    collector.providesEvidence();
    setParameter(collector, "SourceId", "S2");
    setParameter(collector, "EventId", "2");
    EXPECT_EQ(collector.getState(), 4);
    // The answer-0 entry for event 1 has the same source id, yet it stays silent because a
    // different entry was found.
    EXPECT_TRUE(log.entries().empty());
    setParameter(collector, "EventId", "1");
    EXPECT_EQ(collector.getState(), 0);
    EXPECT_EQ(collector.getState(), 0);
    EXPECT_EQ(log.entries(), std::vector<LogEntry>(2, kAnswerZero));
}

TEST_F(EventEvidenceCollectorTest, GetStateBeforeLoadingAnswersZero) {
    setParameter(collector, "SourceId", "S1");
    setParameter(collector, "EventId", "42");
    EXPECT_EQ(collector.getState(), 0);
    EXPECT_TRUE(collector.providesEvidence());
    EXPECT_EQ(collector.getState(), 3);
}

TEST_F(EventEvidenceCollectorTest, TakesOnlyItsParameters) {
    EXPECT_TRUE(setParameter(collector, "SourceId", "S1"));
    EXPECT_TRUE(setParameter(collector, "EventId", "42"));
    EXPECT_FALSE(setParameter(collector, "EventData", "EC=1,"));
    EXPECT_FALSE(setParameter(collector, "ProductClass", "A"));
    // Parameter names are compared with their case. Had this been taken, the event id would be 1
    // and the state below would be 0 instead of 3.
    EXPECT_FALSE(setParameter(collector, "eventid", "1"));
    collector.providesEvidence();
    EXPECT_EQ(collector.getState(), 3);
}

} // namespace
