// The table as its readers fill it and its collectors ask it.

#include "RandomKeys.h"
#include "ReferenceOrder.h"

#include "mapping/EventMap.h"
#include "mapping/MappingSort.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using Norvik::EecKey;
using Norvik::EventKey;
using RandomKeys::Shape;

// Key shapes for the grouped sort.
const Shape kShapes[] = {
    {"empty", 0, u"ab", 3, u""},
    {"one", 1, u"ab", 3, u""},
    {"a few", 5, u"ab", 2, u""},
    {"just past the small-range sort", 17, u"abc", 3, u""},
    {"zero and high code units", 3000, std::u16string(u"a\0\uFFFF\u8000\u00e9", 5), 6, u""},
    {"long shared prefix", 3000, u"xy", 5, u"Laserline Enterprise MFP M"},
    {"texts ending inside a chunk", 3000, u"ab", 9, u"abc"},
    {"many duplicates", 5000, u"a", 3, u""},
    {"ascending input", 4000, u"abcdefgh", 8, u"", Shape::Ascending},
    {"descending input", 4000, u"abcdefgh", 8, u"", Shape::Descending},
    {"every key equal", 2000, u"q", 1, u"pp", Shape::AllEqual},
    {"large", 60000, u"abcdefghijklmnop", 12, u"Engine.Fuser."},
};

// Seven hash values for all texts: distinct texts meet in the same slots and tags all the time.
struct CollidingHash {
    std::uint64_t operator()(const char16_t* text, std::size_t length) const {
        return Norvik::mapping_sort::UnitHash()(text, length) % 7;
    }
};

template <class Key, class Hash> void checkTextGroupsAgainstDefinition(std::size_t maxCount) {
    for (const Shape& shape : kShapes) {
        if (shape.count > maxCount)
            continue;
        SCOPED_TRACE(shape.name);
        const std::vector<Key> keys = RandomKeys::drawKeys<Key>(shape, 11);
        auto keyAt = [&](std::uint32_t at) -> const Key& { return keys[at]; };
        const auto got =
            Norvik::mapping_sort::TextGroupSort<Key, decltype(keyAt), Hash>(keyAt, false)
                .run(keys.size(), Norvik::mapping_sort::sortDistinctTexts);
        ASSERT_TRUE(got.has_value());
        ASSERT_EQ(*got, Fuzz::referenceFirstWins(keys));
    }
}

// Tables use the grouped sort for event keys; the other two kinds are checked as well, since the
// number is put before the rank for eec keys and product keys have none.
template <class Key> void checkTextGroupsAgainstDefinition() {
    checkTextGroupsAgainstDefinition<Key, Norvik::mapping_sort::UnitHash>(SIZE_MAX);
    checkTextGroupsAgainstDefinition<Key, CollidingHash>(5000);
}

TEST(MappingSortTest, KeysSortAsTheirDefinitionByTextGroups) {
    {
        SCOPED_TRACE("event keys");
        checkTextGroupsAgainstDefinition<EventKey>();
    }
    {
        SCOPED_TRACE("eec keys");
        checkTextGroupsAgainstDefinition<EecKey>();
    }
    {
        SCOPED_TRACE("product keys");
        checkTextGroupsAgainstDefinition<std::u16string>();
    }
}

// Mostly distinct texts are left to the sort by texts, also when only the later part of the
// file has them; a table whose texts repeat is sorted by groups.
TEST(MappingSortTest, TextGroupsDeclineMostlyDistinctTexts) {
    struct Case {
        const char* name;
        std::size_t distinctFrom; // texts repeat among ten before this position, then all differ
        bool declines;
    };
    const Case cases[] = {
        {"all distinct", 0, true},
        {"distinct after the first eighth", 1000, true},
        {"ten texts throughout", 8000, false},
        {"distinct only in the last third", 5500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<EventKey> keys;
        for (std::size_t i = 0; i < 8000; ++i) {
            const std::size_t text = i < c.distinctFrom ? i % 10 : i;
            keys.push_back({TestSupport::u16("Unit." + std::to_string(text)), 1});
        }
        auto keyAt = [&](std::uint32_t at) -> const EventKey& { return keys[at]; };
        const auto got = Norvik::mapping_sort::TextGroupSort<EventKey, decltype(keyAt)>(keyAt).run(
            keys.size(), Norvik::mapping_sort::sortDistinctTexts);
        ASSERT_EQ(!got.has_value(), c.declines);
        if (got) {
            EXPECT_EQ(*got, Fuzz::referenceFirstWins(keys));
        }
    }
}

// Through the table: every key of the file is found with its first value, and keys next to them
// in the order are not.
TEST(MappingTableTest, FindsEveryKeyWithItsFirstValue) {
    const Shape shape = {"", 20000, u"ab\u00e9", 6, u"Source."};
    const std::vector<EventKey> keys = RandomKeys::drawKeys<EventKey>(shape, 11);
    std::vector<Norvik::EventMap::OwnedEntry> entries;
    for (std::size_t i = 0; i < keys.size(); ++i)
        entries.push_back({keys[i], static_cast<std::int32_t>(i), static_cast<std::uint32_t>(i)});
    const Norvik::EventMap table = Norvik::EventMap::fromFileOrder(entries);
    std::map<EventKey, std::int32_t> firstValues;
    for (std::size_t i = 0; i < keys.size(); ++i)
        firstValues.emplace(keys[i], static_cast<std::int32_t>(i));
    ASSERT_EQ(table.size(), firstValues.size());
    for (const auto& [key, value] : firstValues) {
        const auto* entry = table.find(key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->value, value);
        EventKey longer = key;
        longer.first += u'\0';
        EventKey nextNumber = key;
        nextNumber.second = key.second == INT32_MAX ? INT32_MIN : key.second + 1;
        for (const EventKey& absent : {longer, nextNumber}) {
            if (firstValues.count(absent) == 0) {
                EXPECT_EQ(table.find(absent), nullptr);
            }
        }
    }
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                               [](const auto& a, const auto& b) { return a.key < b.key; }));
}

} // namespace
