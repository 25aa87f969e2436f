#include "xml/XmlParseArena.h"
#include "XmlTestSupport.h"
#include "xml/XmlParserSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include <xercesc/util/PlatformUtils.hpp>

namespace {

using Norvik::Xml::XmlParseArena;

// The process-wide manager, with a record of what it hands out and gets back.
class CountingMemory final : public XERCES_CPP_NAMESPACE::MemoryManager {
public:
    XERCES_CPP_NAMESPACE::MemoryManager* getExceptionMemoryManager() override {
        return XERCES_CPP_NAMESPACE::XMLPlatformUtils::fgMemoryManager;
    }
    void* allocate(XMLSize_t size) override {
        void* const block = XERCES_CPP_NAMESPACE::XMLPlatformUtils::fgMemoryManager->allocate(size);
        live.insert(block);
        ++allocations;
        return block;
    }
    void deallocate(void* block) override {
        EXPECT_EQ(live.erase(block), 1u) << "a block it never handed out";
        XERCES_CPP_NAMESPACE::XMLPlatformUtils::fgMemoryManager->deallocate(block);
    }
    std::unordered_set<void*> live;
    std::size_t allocations = 0;
};

// Fills `size` bytes at `block` with a pattern of `seed`, or tells whether they still hold it.
void fill(void* block, std::size_t size, unsigned seed) {
    auto* const bytes = static_cast<unsigned char*>(block);
    for (std::size_t i = 0; i < size; i += 509)
        bytes[i] = static_cast<unsigned char>(seed + i);
    bytes[size - 1] = static_cast<unsigned char>(seed);
}
bool holds(const void* block, std::size_t size, unsigned seed) {
    const auto* const bytes = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < size; i += 509)
        if (bytes[i] != static_cast<unsigned char>(seed + i))
            return false;
    return bytes[size - 1] == static_cast<unsigned char>(seed);
}

} // namespace

// A large parse's large blocks come out of a few regions, each block whole, aligned and its own;
// freeing one gives nothing back until the arena goes, and then everything goes back. Small
// blocks, and every block of a short input's parse, pass straight through.
TEST(XmlParseArena, LargeBlocksShareRegionsAndEverythingGoesBackWithTheArena) {
    const struct {
        const char* name;
        std::size_t inputLength;
        bool regions;
    } rows[] = {
        {"a large input", XmlParseArena::kRegionsFromInput, true},
        {"a short input", XmlParseArena::kRegionsFromInput - 1, false},
    };
    // The document's pools grow to blocks of this size; the last block is larger than any region.
    const std::vector<std::size_t> sizes = [] {
        std::vector<std::size_t> all(96, std::size_t{512} << 10);
        all.insert(all.begin(), {XmlParseArena::kRegionBlockFrom, 100000, 300001});
        all.push_back(XmlParseArena::kLargestRegion + 12345);
        return all;
    }();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CountingMemory upstream;
        {
            XmlParseArena arena(&upstream, row.inputLength);
            std::vector<void*> large;
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                large.push_back(arena.allocate(sizes[i]));
                EXPECT_EQ(
                    reinterpret_cast<std::uintptr_t>(large.back()) % alignof(std::max_align_t), 0u);
                fill(large.back(), sizes[i], static_cast<unsigned>(i));
            }
            void* const small = arena.allocate(XmlParseArena::kRegionBlockFrom - 1);
            EXPECT_EQ(upstream.live.count(small), 1u) << "a small block comes from upstream";
            for (std::size_t i = 0; i < sizes.size(); ++i)
                EXPECT_TRUE(holds(large[i], sizes[i], static_cast<unsigned>(i)))
                    << "block " << i << " was written over";
            if (row.regions) {
                // 1 + 2 + 4 + 8 + 16 MiB and then 16 MiB a region hold the 48 MiB asked for in
                // a handful; the one larger than a region has its own.
                EXPECT_LE(upstream.allocations, 10u);
            } else {
                EXPECT_EQ(upstream.allocations, sizes.size() + 1);
            }
            const std::size_t before = upstream.live.size();
            for (void* block : large)
                arena.deallocate(block);
            EXPECT_EQ(upstream.live.size(), row.regions ? before : 1u);
            arena.deallocate(small);
            EXPECT_EQ(upstream.live.count(small), 0u);
        }
        EXPECT_TRUE(upstream.live.empty()) << "the arena kept memory after it went";
    }
}

// A document from a large input is built in an arena and outlives its parse: read after the
// parser and its input are gone, it holds every entry (a sanitizer build sees any block that
// went back too early).
TEST(XmlParseArena, DocumentOfALargeInputOutlivesItsParse) {
    std::string text = "<map>\n";
    std::size_t entries = 0;
    while (text.size() < 3 * XmlParseArena::kRegionsFromInput) {
        text += "  <answer v=\"" + std::to_string(entries++) + "\"/>\n";
    }
    text += "</map>\n";
    Norvik::Xml::XmlNodeList answers;
    {
        const Norvik::Xml::XmlDocument document = XmlTest::parseText(text);
        answers = XmlTest::answersOf(document);
    }
    const std::vector<std::string> values = XmlTest::attributeValues(answers, u"v");
    ASSERT_EQ(values.size(), entries);
    EXPECT_EQ(values.front(), "0");
    EXPECT_EQ(values.back(), std::to_string(entries - 1));
}

// A block freed during the parse is handed out again for a request of about its size: the parser
// frees the reader of each entity it expands, and a large file that uses an entity in each entry
// would otherwise hold a reader's worth of memory for every use until its document goes.
TEST(XmlParseArena, AFreedBlockIsHandedOutAgain) {
    CountingMemory upstream;
    XmlParseArena arena(&upstream, XmlParseArena::kRegionsFromInput);
    const std::size_t size = 100000;
    void* const first = arena.allocate(size);
    arena.deallocate(first);
    const std::size_t allocations = upstream.allocations;
    for (std::size_t i = 0; i < 1000; ++i) {
        void* const again = arena.allocate(size - 16 * (i % 3));
        EXPECT_EQ(again, first) << "use " << i;
        arena.deallocate(again);
    }
    EXPECT_EQ(upstream.allocations, allocations) << "the arena took more memory";
    // A request far smaller, or larger, than the freed block gets one of its own.
    void* const larger = arena.allocate(2 * size);
    void* const smaller = arena.allocate(XmlParseArena::kRegionBlockFrom);
    EXPECT_NE(larger, first);
    EXPECT_NE(smaller, first);
}

// A large file whose entries each hold a reference to a short internal entity (fewer than the
// expansion limit of them) parses whole within the parse's memory budget.
TEST(XmlParseArena, AnEntityUsedInEachOfManyEntriesStaysWithinTheBudget) {
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE map [\n<!ENTITY brand \"Norvik\">\n]>\n"
                       "<map>\n";
    std::size_t entries = 0;
    while (text.size() < 2 * XmlParseArena::kRegionsFromInput)
        text += "  <answer v=\"" + std::to_string(entries++) + "\" note=\"" + std::string(80, 'n') +
                "\">&brand;</answer>\n";
    text += "</map>\n";
    const Norvik::Xml::XmlDocument document = XmlTest::parseText(text);
    ASSERT_FALSE(document.empty());
    const Norvik::Xml::XmlNodeList answers = XmlTest::answersOf(document);
    ASSERT_EQ(answers.size(), entries);
    EXPECT_EQ(XmlTest::attributeValues(answers, u"v").back(), std::to_string(entries - 1));
}
