// The one walk of a plug-in's collector tree, on collectors made here: the order it reports them
// in, what it asks each of them, and the child counts it refuses.

#include "support/CollectorWalk.h"
#include "norvik/collector/EvidenceCollector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using Norvik::EvidenceCollector;
using Tshost::Support::kMaxChildCount;

// A collector whose children are set by the test (null ones too) and whose count may differ from
// how many it has; it counts the children it is asked for.
class FakeCollector final : public EvidenceCollector {
public:
    explicit FakeCollector(const std::string& id) : id_(id.begin(), id.end()) {}

    Norvik::StringRef getId() override {
        return {id_.data(), static_cast<std::int32_t>(id_.size())};
    }
    Norvik::StringRef getName() override { return getId(); }
    bool providesEvidence() override { return children.empty(); }
    std::int32_t getStateCount() override { return 1; }
    std::int32_t getState() override { return 0; }
    std::int32_t getChildCount() override {
        return count.value_or(static_cast<std::int32_t>(children.size()));
    }
    EvidenceCollector* getChild(std::int32_t index) override {
        ++childrenAsked;
        if (index < 0 || static_cast<std::size_t>(index) >= children.size())
            return this;
        return children[static_cast<std::size_t>(index)];
    }

    std::vector<EvidenceCollector*> children;
    std::optional<std::int32_t> count; ///< what getChildCount answers when not the size
    int childrenAsked = 0;

private:
    Norvik::WideString id_;
};

// The walk as a list of lines: "enter ID N", "leave ID", "again ID under PARENT".
class Trace final : public Tshost::Support::CollectorVisitor {
public:
    void enter(EvidenceCollector& collector, std::int32_t childCount) override {
        lines.push_back("enter " + idOf(collector) + " " + std::to_string(childCount));
    }
    void leave(EvidenceCollector& collector) override {
        lines.push_back("leave " + idOf(collector));
    }
    void metAgain(EvidenceCollector& collector, EvidenceCollector& parent) override {
        lines.push_back("again " + idOf(collector) + " under " + idOf(parent));
    }

    std::vector<std::string> lines;

private:
    static std::string idOf(EvidenceCollector& collector) {
        return Tshost::Support::readableId(collector).value_or("?");
    }
};

// Root over A, null, B and root itself; A over a leaf shared with B; B over A and back to root.
// Each collector is entered once, depth first in child order; a leaf is never asked for a child.
TEST(CollectorWalk, EntersEachCollectorOnceDepthFirst) {
    FakeCollector root("root"), a("A"), b("B"), leaf("leaf");
    root.children = {&a, nullptr, &b, &root};
    a.children = {&leaf};
    b.children = {&leaf, &a, &root};
    Trace trace;
    Tshost::Support::walkCollectorTree(root, trace);
    const std::vector<std::string> expected = {
        "enter root 4",
        "enter A 1",
        "enter leaf 0",
        "leave leaf",
        "leave A",
        "enter B 3",
        "again leaf under B",
        "again A under B",
        "again root under B",
        "leave B",
        "again root under root",
        "leave root",
    };
    EXPECT_EQ(trace.lines, expected);
    EXPECT_EQ(root.childrenAsked, 4);
    EXPECT_EQ(a.childrenAsked, 1);
    EXPECT_EQ(b.childrenAsked, 3);
    EXPECT_EQ(leaf.childrenAsked, 0);
}

struct CountCase {
    const char* name;
    std::int32_t count;
    bool refused;
};

class ChildCountTest : public testing::TestWithParam<CountCase> {};

// The count of the root's second child decides; the collectors before it are entered either way,
// and a refused one is never asked for a child.
TEST_P(ChildCountTest, RefusesACountOutsideZeroToTheCap) {
    const CountCase& tested = GetParam();
    FakeCollector root("root"), first("first"), claims("claims");
    root.children = {&first, &claims};
    claims.count = tested.count;
    if (!tested.refused) // null children, which the walk passes over
        claims.children.assign(static_cast<std::size_t>(tested.count), nullptr);
    Trace trace;
    try {
        Tshost::Support::walkCollectorTree(root, trace);
        EXPECT_FALSE(tested.refused) << "walked a count of " << tested.count;
        EXPECT_EQ(claims.childrenAsked, tested.count);
    } catch (const Tshost::Support::CollectorTreeError& error) {
        EXPECT_TRUE(tested.refused) << error.what();
        EXPECT_EQ(std::string(error.what()), "collector 'claims' answers getChildCount " +
                                                 std::to_string(tested.count) +
                                                 ", outside 0 to 10000");
        EXPECT_EQ(claims.childrenAsked, 0);
    }
    ASSERT_GE(trace.lines.size(), 3u);
    EXPECT_EQ(trace.lines[2], "leave first");
    const bool entered =
        trace.lines.size() > 3 && trace.lines[3] == "enter claims " + std::to_string(tested.count);
    EXPECT_EQ(entered, !tested.refused);
}

INSTANTIATE_TEST_SUITE_P(
    CollectorWalk, ChildCountTest,
    testing::Values(CountCase{"Negative", -1, true}, CountCase{"Zero", 0, false},
                    CountCase{"AtTheCap", kMaxChildCount, false},
                    CountCase{"PastTheCap", kMaxChildCount + 1, true},
                    CountCase{"TwoBillion", std::numeric_limits<std::int32_t>::max(), true}),
    [](const testing::TestParamInfo<CountCase>& param) { return std::string(param.param.name); });

} // namespace
