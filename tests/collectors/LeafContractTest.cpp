// What every leaf answers through the interface, called through a base pointer as the host does.

#include "collectors/EecEvidenceCollector.h"
#include "collectors/EventEvidenceCollector.h"
#include "collectors/ProductEvidenceCollector.h"

#include "CollectorTestSupport.h"
#include "TestSupport.h"
#include "common/StringFunctions.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

using TestSupport::text;

struct Leaf {
    const char* id;
    const char* name;
    const char* suffix;
    const char* ownParameter;
    std::function<std::unique_ptr<Norvik::EvidenceCollector>()> make;
};

const Leaf kLeaves[] = {
    {"WHAT_PRODUCT", "ProductEvidenceCollector", "_products.xml", "ProductClass",
     [] { return std::make_unique<ProductEvidenceCollector>(); }},
    {"WHAT_EVENT", "EventEvidenceCollector", "_events.xml", "SourceId",
     [] { return std::make_unique<EventEvidenceCollector>(); }},
    {"WHAT_EEC", "EecEvidenceCollector", "_eecs.xml", "EventData",
     [] { return std::make_unique<EecEvidenceCollector>(); }},
};

TEST(LeafContractTest, IdentityChildrenAndDescription) {
    for (const Leaf& leaf : kLeaves) {
        SCOPED_TRACE(leaf.name);
        const std::unique_ptr<Norvik::EvidenceCollector> collector = leaf.make();
        EXPECT_EQ(text(collector->getId()), leaf.id);
        EXPECT_EQ(text(collector->getName()), leaf.name);
        EXPECT_EQ(collector->getId().chars[collector->getId().length], u'\0');
        EXPECT_EQ(collector->getChildCount(), 0);
        for (const std::int32_t index : {0, 7, -1})
            EXPECT_EQ(collector->getChild(index), collector.get());
        for (const std::int32_t value : {0, 1, -5}) {
            const Norvik::StringRef description = collector->getDescription(value);
            ASSERT_NE(description.chars, nullptr);
            EXPECT_EQ(description.length, 0);
            EXPECT_EQ(description.chars[0], u'\0');
        }
    }
}

TEST(LeafContractTest, NamesOutliveTheCollector) {
    for (const Leaf& leaf : kLeaves) {
        SCOPED_TRACE(leaf.name);
        Norvik::StringRef name{};
        {
            const std::unique_ptr<Norvik::EvidenceCollector> collector = leaf.make();
            name = collector->getName();
        }
        EXPECT_EQ(text(name), leaf.name);
    }
}

TEST(LeafContractTest, ReceivedNamesAreReadToTheirLengthOnly) {
    TestSupport::TempDir dir;
    for (const Leaf& leaf : kLeaves) {
        SCOPED_TRACE(leaf.name);
        const std::unique_ptr<Norvik::EvidenceCollector> collector = leaf.make();
        // "ModelBaseName" followed by more letters, with the length of the name alone.
        const Norvik::WideString longer = NORVIK_WIDE("ModelBaseNameAndMore");
        const Norvik::WideString base = Norvik::Text::toWide(Norvik::Text::toUtf16(dir.file("m")));
        EXPECT_TRUE(collector->setParameter({longer.c_str(), 13}, Norvik::Text::toStringRef(base)));
        EXPECT_FALSE(
            collector->setParameter({longer.c_str(), 12}, Norvik::Text::toStringRef(base)));
        // A null record of length 0 is the empty text, as a name and as a value.
        EXPECT_FALSE(collector->setParameter({nullptr, 0}, {nullptr, 0}));
        const Norvik::WideString own =
            Norvik::Text::toWide(Norvik::Text::toUtf16(leaf.ownParameter));
        EXPECT_TRUE(collector->setParameter(Norvik::Text::toStringRef(own), {nullptr, 0}));
        // The name reached the leaf: it reads the file formed from it.
        dir.write(std::string("m") + leaf.suffix,
                  R"(<r><answer product_class="A" source_id="A" eec="A" state="1"/></r>)");
        EXPECT_EQ(collector->getStateCount(), 2);
    }
}

// Each leaf takes ModelBaseName and the parameters of its key, whole names compared case by case,
// and no other: ModelNetFile is the composite's to turn into ModelBaseName.
TEST(LeafContractTest, EachLeafTakesItsOwnParametersOnly) {
    const char* const names[] = {"ModelBaseName", "ProductClass", "SourceId",     "EventId",
                                 "EventData",     "ModelNetFile", "productclass", "EventIdX"};
    // Per leaf, in the order of `names`.
    const bool taken[][8] = {
        {true, true, false, false, false, false, false, false},
        {true, false, true, true, false, false, false, false},
        {true, false, false, true, true, false, false, false},
    };
    for (std::size_t leaf = 0; leaf < std::size(kLeaves); ++leaf) {
        const std::unique_ptr<Norvik::EvidenceCollector> collector = kLeaves[leaf].make();
        for (std::size_t name = 0; name < std::size(names); ++name) {
            SCOPED_TRACE(std::string(kLeaves[leaf].name) + " " + names[name]);
            EXPECT_EQ(TestSupport::setParameter(*collector, names[name], "1"), taken[leaf][name]);
        }
    }
}

// A collector that overrides only what it must: the library's own answers for the rest, as the
// collector SDK documents them.
class BareCollector final : public Norvik::EvidenceCollector {
public:
    Norvik::StringRef getId() override { return {nullptr, 0}; }
    Norvik::StringRef getName() override { return {nullptr, 0}; }
    bool providesEvidence() override { return false; }
    std::int32_t getStateCount() override { return 0; }
    std::int32_t getState() override { return 0; }
    std::int32_t getChildCount() override { return 0; }
    Norvik::EvidenceCollector* getChild(std::int32_t) override { return this; }
};

TEST(CollectorBase, TakesNoParameterAndDescribesNothing) {
    BareCollector bare;
    Norvik::EvidenceCollector& collector = bare;
    for (const char* name : {"ModelBaseName", "ProductClass", "EventId", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(TestSupport::setParameter(collector, name, "value"));
    }
    EXPECT_FALSE(collector.setParameter({nullptr, 0}, {nullptr, 0}));
    const Norvik::StringRef description = collector.getDescription(1);
    EXPECT_EQ(description.length, 0);
    ASSERT_NE(description.chars, nullptr);
    EXPECT_EQ(description.chars[0], 0);
}

// `count` entries with distinct keys that every kind of mapping file reads.
std::string entries(int count) {
    std::string file = "<r>";
    for (int i = 0; i < count; ++i) {
        const std::string key = "K" + std::to_string(i);
        file += "<answer product_class='" + key + "' source_id='" + key + "' eec='" + key +
                "' state='1'/>";
    }
    return file + "</r>";
}

// Each leaf reads its file on its first providesEvidence or getStateCount, with the model name
// it holds then, and never again: not for a new model name, a changed file, nor after a reading
// that found no file.
TEST(LeafContractTest, EachLeafReadsItsFileOnceOnFirstNeed) {
    const struct {
        const char* firstNeed;
        bool fileAtFirstNeed;
    } orders[] = {{"providesEvidence", true}, {"getStateCount", true}, {"getStateCount", false}};
    for (const Leaf& leaf : kLeaves) {
        for (const auto& order : orders) {
            SCOPED_TRACE(std::string(leaf.name) + ", first " + order.firstNeed +
                         (order.fileAtFirstNeed ? "" : ", no file yet"));
            TestSupport::TempDir dir;
            const std::string first = dir.file("m");
            if (order.fileAtFirstNeed)
                dir.write(std::string("m") + leaf.suffix, entries(1));
            const std::unique_ptr<Norvik::EvidenceCollector> collector = leaf.make();
            TestSupport::setParameter(*collector, "ModelBaseName", first);
            EXPECT_EQ(collector->getState(), 0);
            if (std::string(order.firstNeed) == "providesEvidence") {
                EXPECT_TRUE(collector->providesEvidence());
            }
            const std::int32_t states = order.fileAtFirstNeed ? 2 : 1;
            EXPECT_EQ(collector->getStateCount(), states);

            dir.write(std::string("m") + leaf.suffix, entries(3));
            dir.write(std::string("n") + leaf.suffix, entries(2));
            TestSupport::setParameter(*collector, "ModelBaseName", dir.file("n"));
            EXPECT_TRUE(collector->providesEvidence());
            EXPECT_EQ(collector->getStateCount(), states);
        }
    }
}

// A host parameter holding a zero character: the system would open the file named by the part
// before the zero, here a mapping file of the leaf's own kind. The leaf reads nothing, as for a
// file that cannot be opened.
TEST(LeafContractTest, ModelBaseNameHoldingAZeroCharacterReadsNoFile) {
    TestSupport::TempDir dir;
    for (const Leaf& leaf : kLeaves) {
        SCOPED_TRACE(leaf.name);
        const std::string file = dir.write(std::string("m") + leaf.suffix, entries(2));
        const std::unique_ptr<Norvik::EvidenceCollector> control = leaf.make();
        TestSupport::setParameter(*control, "ModelBaseName", dir.file("m"));
        ASSERT_EQ(control->getStateCount(), 3) << "the file itself is read";

        TestSupport::LogCapture log;
        const std::unique_ptr<Norvik::EvidenceCollector> collector = leaf.make();
        TestSupport::setParameter(*collector, "ModelBaseName", file + std::string(1, '\0'));
        EXPECT_TRUE(collector->providesEvidence());
        EXPECT_EQ(collector->getStateCount(), 1);
        EXPECT_TRUE(log.entries().empty());
    }
}

} // namespace
