// The table as its readers fill it and its collectors ask it.

#include "RandomKeys.h"

#include "mapping/EventMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <vector>

namespace {

using Norvik::Mapping::EventKey;
using RandomKeys::Shape;

// Through the table: every key of the file is found with its first value, and keys next to them
// in the order are not.
TEST(MappingTableTest, FindsEveryKeyWithItsFirstValue) {
    const Shape shape = {"", 20000, u"ab\u00e9", 6, u"Source."};
    const std::vector<EventKey> keys = RandomKeys::drawKeys<EventKey>(shape, 11);
    std::vector<Norvik::Mapping::EventMap::OwnedEntry> entries;
    for (std::size_t i = 0; i < keys.size(); ++i)
        entries.push_back({keys[i], static_cast<std::int32_t>(i), static_cast<std::uint32_t>(i)});
    const Norvik::Mapping::EventMap table = Norvik::Mapping::EventMap::fromFileOrder(entries);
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
