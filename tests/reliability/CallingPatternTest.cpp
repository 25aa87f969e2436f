// The calling patterns a host may use on the built plug-in: many composites one after the other,
// the library opened and closed again and again, two composites on two threads at once, and
// texts kept after the collector that answered them is gone.

#include "ReliabilitySupport.h"
#include "norvik/collector/EvidenceCollector.h"
#include "support/PluginLibrary.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using Norvik::Text::toUtf16;
using Reliability::setParameter;

// One model's three mapping files and the states its parameters must give.
struct Model {
    std::string products;
    std::string events;
    std::string eecs;
    std::string productClass;
    std::string sourceId;
    std::string eventId;
    std::string eventData;
    std::int32_t states[3];   ///< state counts of the product, event and eec leaves
    std::int32_t expected[3]; ///< their states for the parameters above
};

// With `answerZero`, the product walk for "classb" passes one answer-0 entry and logs it.
Model firstModel(bool answerZero) {
    return {std::string("<product_evidence><answer product_class=\"Accessory\" state=\"") +
                (answerZero ? "0" : "3") +
                "\"/><answer product_class=\"ClassA\" state=\"1\"/>"
                "<answer product_class=\"ClassB\" state=\"2\"/></product_evidence>",
            "<event_evidence><answer source_id=\"SRC1\" event_id=\"1001\" state=\"4\"/>"
            "<answer source_id=\"SRC1\" event_id=\"1002\" state=\"5\"/></event_evidence>",
            "<eec_evidence><answer event_id=\"1002\" eec=\"77\" state=\"8\"/>"
            "<answer event_id=\"1002\" eec=\"78\" state=\"9\"/></eec_evidence>",
            "classb",
            "SRC1",
            "1002",
            "a=1,EC=77,b",
            {4, 3, 3},
            {2, 5, 8}};
}

Model secondModel() {
    return {"<product_evidence><answer product_class=\"Gadget\" state=\"11\"/>"
            "<answer product_class=\"Widget\" state=\"1\"/></product_evidence>",
            "<event_evidence><answer source_id=\"Disk\" event_id=\"7\" state=\"12\"/>"
            "</event_evidence>",
            "<eec_evidence><answer event_id=\"7\" eec=\"0x1F\" state=\"13\"/></eec_evidence>",
            "Gadget",
            "Disk",
            "7",
            "EC=0x1F,",
            {3, 2, 2},
            {11, 12, 13}};
}

void writeModel(const TestSupport::TempDir& dir, const Model& model) {
    dir.write("m_products.xml", model.products);
    dir.write("m_events.xml", model.events);
    dir.write("m_eecs.xml", model.eecs);
}

// One host session on `plugin`: a composite, its parameters, every leaf asked, the composite
// handed back. Answers whether every answer was the model's.
bool runSession(const Tshost::Support::PluginLibrary& plugin, const std::string& folder,
                const Model& model) {
    Norvik::EvidenceCollector* composite = plugin.load();
    if (composite == nullptr)
        return false;
    setParameter(*composite, u"ModelNetFile", toUtf16(folder + "/m.net"));
    setParameter(*composite, u"ProductClass", toUtf16(model.productClass));
    setParameter(*composite, u"SourceId", toUtf16(model.sourceId));
    setParameter(*composite, u"EventId", toUtf16(model.eventId));
    setParameter(*composite, u"EventData", toUtf16(model.eventData));
    bool right = composite->getChildCount() == 3;
    for (std::int32_t i = 0; right && i < 3; ++i) {
        Norvik::EvidenceCollector& leaf = *composite->getChild(i);
        right = leaf.providesEvidence() && leaf.getStateCount() == model.states[i] &&
                leaf.getState() == model.expected[i];
    }
    plugin.unload(composite);
    return right;
}

struct MemoryMark {
    long residentKb = Reliability::residentKb();
    std::size_t heapBytes = Reliability::heapInUse();
};

// Memory may not grow between `after warm-up` and `end`; the figures mean nothing under a
// sanitizer or valgrind (PEEC_RELIABILITY_QUICK), whose own leak checks stand in for them.
void expectNoGrowth(const MemoryMark& warm, const MemoryMark& end, long residentSlackKb,
                    std::size_t heapSlackBytes) {
    std::printf("resident %ld -> %ld KiB, heap in use %zu -> %zu bytes\n", warm.residentKb,
                end.residentKb, warm.heapBytes, end.heapBytes);
    if (Reliability::sanitized() || Reliability::quick())
        return;
    EXPECT_LE(end.residentKb - warm.residentKb, residentSlackKb);
    EXPECT_LE(end.heapBytes, warm.heapBytes + heapSlackBytes);
}

TEST(CallingPatterns, TenThousandCompositesLeaveNoMemoryBehind) {
    TestSupport::TempDir dir;
    const Model model = firstModel(false);
    writeModel(dir, model);
    TestSupport::LogCapture log;
    Tshost::Support::PluginLibrary plugin(PLUGIN_PATH);

    const int total = Reliability::cycles(10000);
    const int warmUp = total / 10;
    MemoryMark warm;
    int wrong = 0;
    for (int cycle = 0; cycle < total; ++cycle) {
        if (cycle == warmUp)
            warm = MemoryMark();
        wrong += runSession(plugin, dir.path(), model) ? 0 : 1;
    }
    const MemoryMark end;
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(log.entries().empty());
    expectNoGrowth(warm, end, 1024, 16 * 1024);
}

TEST(CallingPatterns, HundredOpenCloseCyclesUnloadTheLibraryAndLeaveNoMemoryBehind) {
    TestSupport::TempDir dir;
    const Model model = firstModel(false);
    writeModel(dir, model);
    TestSupport::LogCapture log;
    ASSERT_FALSE(Tshost::Support::PluginLibrary::isLoaded(PLUGIN_PATH));

    const int total = Reliability::cycles(100);
    const int warmUp = total / 10;
    MemoryMark warm;
    for (int cycle = 0; cycle < total; ++cycle) {
        if (cycle == warmUp)
            warm = MemoryMark();
        Tshost::Support::PluginLibrary plugin(PLUGIN_PATH);
        EXPECT_TRUE(runSession(plugin, dir.path(), model)) << "cycle " << cycle;
        ASSERT_TRUE(plugin.close());
        // Else the cycles would test nothing: a library that cannot be unloaded stays mapped.
        ASSERT_FALSE(Tshost::Support::PluginLibrary::isLoaded(PLUGIN_PATH)) << "cycle " << cycle;
    }
    const MemoryMark end;
    EXPECT_TRUE(log.entries().empty());
    expectNoGrowth(warm, end, 1024, 16 * 1024);
}

TEST(CallingPatterns, TextsOutliveTheCollectorsThatAnsweredThem) {
    Tshost::Support::PluginLibrary plugin(PLUGIN_PATH);
    Norvik::EvidenceCollector* composite = plugin.load();
    ASSERT_NE(composite, nullptr);
    struct Kept {
        Norvik::StringRef id;
        Norvik::StringRef name;
        Norvik::StringRef description;
        std::u16string expectedId;
        std::u16string expectedName;
    };
    std::vector<Kept> kept;
    kept.push_back({composite->getId(), composite->getName(), composite->getDescription(7),
                    u"ProductEventEvidenceCollector", u"ProductEventEvidenceCollector"});
    const char16_t* ids[] = {u"WHAT_PRODUCT", u"WHAT_EVENT", u"WHAT_EEC"};
    const char16_t* names[] = {u"ProductEvidenceCollector", u"EventEvidenceCollector",
                               u"EecEvidenceCollector"};
    for (std::int32_t i = 0; i < 3; ++i) {
        Norvik::EvidenceCollector& leaf = *composite->getChild(i);
        kept.push_back({leaf.getId(), leaf.getName(), leaf.getDescription(-1), ids[i], names[i]});
    }
    plugin.unload(composite);

    for (const Kept& texts : kept) {
        SCOPED_TRACE(Norvik::Text::toUtf8(texts.expectedName));
        EXPECT_EQ(Reliability::text(texts.id), texts.expectedId);
        EXPECT_EQ(texts.id.chars[texts.id.length], u'\0');
        EXPECT_EQ(Reliability::text(texts.name), texts.expectedName);
        EXPECT_EQ(texts.name.chars[texts.name.length], u'\0');
        ASSERT_NE(texts.description.chars, nullptr);
        EXPECT_EQ(texts.description.length, 0);
        EXPECT_EQ(texts.description.chars[0], u'\0');
    }
}

// Labelled `tsan`: a ThreadSanitizer build runs this test alone.
TEST(ReliabilityThreads, TwoCompositesOnTwoThreadsEachWithItsOwnModel) {
    TestSupport::TempDir first;
    TestSupport::TempDir second;
    const Model firstOne = firstModel(true);
    const Model secondOne = secondModel();
    writeModel(first, firstOne);
    writeModel(second, secondOne);
    TestSupport::LogCapture log;
    Tshost::Support::PluginLibrary plugin(PLUGIN_PATH);

    const int sessions = Reliability::cycles(200);
    std::atomic<bool> go{false};
    std::atomic<int> wrong{0};
    auto drive = [&](const std::string& folder, const Model& model) {
        while (!go.load())
            std::this_thread::yield();
        for (int i = 0; i < sessions; ++i)
            wrong += runSession(plugin, folder, model) ? 0 : 1;
    };
    std::thread one(drive, first.path(), std::cref(firstOne));
    std::thread two(drive, second.path(), std::cref(secondOne));
    go = true;
    one.join();
    two.join();

    EXPECT_EQ(wrong.load(), 0);
    // Only the first model has an answer-0 entry, and its walk for "classb" passes it once.
    ASSERT_EQ(log.entries().size(), static_cast<std::size_t>(sessions));
    for (const TestSupport::LogEntry& entry : log.entries())
        EXPECT_EQ(entry.level, 2);
}

} // namespace
