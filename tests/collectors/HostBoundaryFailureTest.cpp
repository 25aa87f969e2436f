// Every operation a host calls, on the composite and on each leaf, and the two entry points, with
// each allocation that the operation makes failing in turn: no exception leaves it (across the
// library's boundary one would end the host), and it answers what it answers when memory is
// there, or its failure answer (false, 0, null), with the level-1 message where a mapping file was
// being read.

#include "CollectorTestSupport.h"
#include "FailingAllocation.h"
#include "TestSupport.h"
#include "common/StringFunctions.h"
#include "norvik/plugin/PluginEntryPoints.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Collector = Norvik::EvidenceCollector;
using TestSupport::LogEntry;
using TestSupport::text;

// Where a row's operation is called: the composite, or the leaf at an index of its children.
constexpr int kComposite = -1;

// What an operation answered, kept as it came: turning it into text allocates, which waits until
// allocations no longer fail.
struct Answer {
    enum class Kind { Boolean, Number, Text, Child } kind;
    bool boolean = false;
    std::int32_t number = 0;
    Norvik::StringRef text{};
    const Norvik::EvidenceCollector* child = nullptr;
};

Answer boolean(bool value) {
    return {Answer::Kind::Boolean, value};
}
Answer number(std::int32_t value) {
    return {Answer::Kind::Number, false, value};
}
Answer textOf(Norvik::StringRef value) {
    return {Answer::Kind::Text, false, 0, value};
}
Answer collectorOf(const Collector* value) {
    return {Answer::Kind::Child, false, 0, {}, value};
}

// The answer as text; a collector named by where it stands in `root`'s tree.
std::string describe(const Answer& answer, Collector& root) {
    switch (answer.kind) {
    case Answer::Kind::Boolean:
        return answer.boolean ? "true" : "false";
    case Answer::Kind::Number:
        return std::to_string(answer.number);
    case Answer::Kind::Text:
        return answer.text.chars == nullptr ? "null" : "'" + text(answer.text) + "'";
    case Answer::Kind::Child:
        break;
    }
    if (answer.child == nullptr)
        return "null";
    if (answer.child == &root)
        return "the composite";
    for (std::int32_t i = 0; i < root.getChildCount(); ++i) {
        if (root.getChild(i) == answer.child)
            return "leaf " + std::to_string(i);
    }
    return "another collector";
}

// A parameter's name and value in the boundary's text, made before allocations fail.
struct Parameter {
    Parameter(const std::string& nameText, const std::string& valueText)
        : name(Norvik::Text::toWide(Norvik::Text::toUtf16(nameText))),
          value(Norvik::Text::toWide(Norvik::Text::toUtf16(valueText))) {}
    Answer giveTo(Collector& collector) const {
        return boolean(collector.setParameter(Norvik::Text::toStringRef(name),
                                              Norvik::Text::toStringRef(value)));
    }
    Norvik::WideString name;
    Norvik::WideString value;
};

struct Operation {
    const char* name;
    int target;
    bool loadFirst; ///< whether the leaves have read their mapping files before the call
    std::function<Answer(Collector& target)> call;
    std::string answer;     ///< with memory there
    std::string whenFailed; ///< when an allocation failed inside
    bool readsMappingFile;  ///< whether a failure is the level-1 message of its file
    bool allocates;         ///< whether the operation allocates at all
};

// The mapping files: the product walk passes an answer-0 entry before it finds "b", and the event
// and code searches find an answer-0 entry, so that every getState writes a warning.
void writeMappingFiles(const TestSupport::TempDir& dir) {
    dir.write("m_products.xml", R"(<r><answer product_class="a" state="0"/>
                                      <answer product_class="b" state="2"/></r>)");
    dir.write("m_events.xml", R"(<r><answer source_id="S" event_id="1" state="0"/>
                                    <answer source_id="S" event_id="2" state="1"/></r>)");
    dir.write("m_eecs.xml", R"(<r><answer event_id="1" eec="X" state="0"/>
                                  <answer event_id="2" eec="X" state="1"/></r>)");
}

const char* const kFiles[] = {"m_products.xml", "m_events.xml", "m_eecs.xml"};

// Values long enough that keeping them takes memory of their own.
std::vector<Operation> operations() {
    const auto getId = [](Collector& c) { return textOf(c.getId()); };
    const auto getName = [](Collector& c) { return textOf(c.getName()); };
    const auto provides = [](Collector& c) { return boolean(c.providesEvidence()); };
    const auto states = [](Collector& c) { return number(c.getStateCount()); };
    const auto state = [](Collector& c) { return number(c.getState()); };
    const auto children = [](Collector& c) { return number(c.getChildCount()); };
    const auto description = [](Collector& c) { return textOf(c.getDescription(3)); };
    const Parameter model("ModelNetFile", "/a/folder/with/a/longer/name/model.net");
    const Parameter eventId("EventId", "2, and text that needs memory");
    std::vector<Operation> rows = {
        {"getId", kComposite, false, getId, "'ProductEventEvidenceCollector'", "", false, false},
        {"getName", kComposite, false, getName, "'ProductEventEvidenceCollector'", "", false,
         false},
        {"providesEvidence", kComposite, false, provides, "false", "", false, false},
        {"getStateCount", kComposite, false, states, "0", "", false, false},
        {"getState", kComposite, true, state, "0", "", false, false},
        {"getChildCount", kComposite, false, children, "3", "", false, false},
        {"getChild", kComposite, false, [](Collector& c) { return collectorOf(c.getChild(1)); },
         "leaf 1", "", false, false},
        {"getDescription", kComposite, false, description, "''", "", false, false},
        {"setParameter ModelNetFile", kComposite, false,
         [model](Collector& c) { return model.giveTo(c); }, "true", "false", false, true},
        {"setParameter EventId, taken by two leaves", kComposite, false,
         [eventId](Collector& c) { return eventId.giveTo(c); }, "true", "false", false, true},
    };
    const struct {
        const char* id;
        const char* name;
        const char* ownParameter;
        const char* state;
    } leaves[] = {
        {"WHAT_PRODUCT", "ProductEvidenceCollector", "ProductClass", "2"},
        {"WHAT_EVENT", "EventEvidenceCollector", "SourceId", "0"},
        {"WHAT_EEC", "EecEvidenceCollector", "EventData", "0"},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& leaf = leaves[i];
        const Parameter own(leaf.ownParameter, "EC=A-CODE-THAT-NEEDS-MEMORY,");
        const std::vector<Operation> leafRows = {
            {"getId", i, false, getId, std::string("'") + leaf.id + "'", "", false, false},
            {"getName", i, false, getName, std::string("'") + leaf.name + "'", "", false, false},
            {"providesEvidence", i, false, provides, "true", "true", true, true},
            {"getStateCount", i, false, states, "3", "1", true, true},
            {"getState", i, true, state, leaf.state, "0", false, true},
            {"getChildCount", i, false, children, "0", "", false, false},
            {"getChild", i, false, [](Collector& c) { return collectorOf(c.getChild(7)); },
             "leaf " + std::to_string(i), "", false, false},
            {"getDescription", i, false, description, "''", "", false, false},
            {"setParameter of its own", i, false, [own](Collector& c) { return own.giveTo(c); },
             "true", "false", false, true},
        };
        rows.insert(rows.end(), leafRows.begin(), leafRows.end());
    }
    return rows;
}

// A composite from the entry point with the case's parameters, its leaves loaded when asked.
Collector* makeTree(const TestSupport::TempDir& dir, bool loaded) {
    Collector* const root = norvikLoadPlugin();
    if (root == nullptr)
        return nullptr;
    TestSupport::setParameter(*root, "ModelNetFile", dir.file("m.net"));
    TestSupport::setParameter(*root, "ProductClass", "B");
    TestSupport::setParameter(*root, "SourceId", "S");
    TestSupport::setParameter(*root, "EventId", "1");
    TestSupport::setParameter(*root, "EventData", "EC=X,");
    for (std::int32_t i = 0; loaded && i < root->getChildCount(); ++i)
        root->getChild(i)->providesEvidence();
    return root;
}

TEST(HostBoundaryFailure, NoOperationLetsAFailedAllocationOut) {
    TestSupport::TempDir dir;
    writeMappingFiles(dir);
    for (const Operation& row : operations()) {
        SCOPED_TRACE(std::string(row.name) + " on " +
                     (row.target == kComposite ? std::string("the composite")
                                               : "leaf " + std::to_string(row.target)));
        std::size_t failures = 0;
        for (long allowed = 0;; ++allowed) {
            SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
            Collector* const root = makeTree(dir, row.loadFirst);
            ASSERT_NE(root, nullptr);
            Collector& target = row.target == kComposite ? *root : *root->getChild(row.target);
            TestSupport::LogCapture log;
            Answer answer{};
            TestSupport::failAllocationAfter(allowed);
            try {
                answer = row.call(target);
            } catch (...) {
                TestSupport::disarmAllocationFailure();
                ADD_FAILURE() << "an exception left the operation";
            }
            const bool completed = TestSupport::disarmAllocationFailure();
            const std::string answered = describe(answer, *root);
            std::vector<LogEntry> errors;
            for (const LogEntry& entry : log.entries()) {
                if (entry.level == 1)
                    errors.push_back(entry);
            }
            norvikUnloadPlugin(root);
            if (completed) {
                EXPECT_EQ(answered, row.answer);
                EXPECT_EQ(errors, std::vector<LogEntry>{});
                break;
            }
            ++failures;
            EXPECT_EQ(answered, row.whenFailed);
            if (row.readsMappingFile) {
                const std::string file = dir.file(kFiles[row.target]);
                EXPECT_EQ(errors, (std::vector<LogEntry>{
                                      {1, "Error loading '" + file + "': not enough memory"}}));
            } else {
                EXPECT_EQ(errors, std::vector<LogEntry>{});
            }
        }
        EXPECT_EQ(failures > 0, row.allocates)
            << failures << " of the operation's allocations made to fail";
    }
}

TEST(HostBoundaryFailure, EntryPointsLetNoFailedAllocationOut) {
    std::size_t failures = 0;
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
        Collector* root = nullptr;
        TestSupport::failAllocationAfter(allowed);
        try {
            root = norvikLoadPlugin();
        } catch (...) {
            ADD_FAILURE() << "an exception left norvikLoadPlugin";
        }
        const bool completed = TestSupport::disarmAllocationFailure();
        if (completed) {
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->getChildCount(), 3);
            TestSupport::failAllocationAfter(0);
            norvikUnloadPlugin(root);
            EXPECT_TRUE(TestSupport::disarmAllocationFailure()) << "unloading allocates nothing";
            break;
        }
        ++failures;
        EXPECT_EQ(root, nullptr);
        norvikUnloadPlugin(root);
    }
    EXPECT_GT(failures, 0u);
}

} // namespace
