// The table's sort against its plain definition, which is checked in turn against the reference
// order the sort fuzz target uses (std::stable_sort by the keys' own operator<). This file is
// compiled with the sort's assertions on (see CMakeLists.txt), so every range it sorts is also
// checked for the sort's invariants.

#include "RandomKeys.h"
#include "ReferenceOrder.h"

#include "mapping/sort/FirstWinsSort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Norvik::Mapping::EecKey;
using Norvik::Mapping::EventKey;
using Norvik::Mapping::SortMethod;
using RandomKeys::Shape;

const std::u16string kSurrogates = {
    u'a', char16_t(0xD800), char16_t(0xDBFF), char16_t(0xDC00), char16_t(0xDFFF), u'\uFFFD'};

const Shape kShapes[] = {
    {"empty", 0, u"ab", 3, u""},
    {"one", 1, u"ab", 3, u""},
    {"a few", 5, u"ab", 2, u""},
    {"just past the small-range sort", 17, u"abc", 3, u""},
    {"empty texts", 3000, u"a", 0, u""},
    {"zero and high code units", 3000, std::u16string(u"a\0\uFFFF\u8000\u00e9", 5), 6, u""},
    {"surrogates, paired and not", 3000, kSurrogates, 7, u""},
    {"long shared prefix", 3000, u"xy", 5, u"Laserline Enterprise MFP M"},
    {"prefix of the cached length", 3000, u"ab", 9, u"Fuser.Un"},
    {"texts ending inside a chunk", 3000, u"ab", 9, u"abc"},
    {"case twins", 5000, u"aBcD", 6, u"Engine.", Shape::Random, true},
    {"many duplicates", 5000, u"a", 3, u""},
    {"ascending input", 4000, u"abcdefgh", 8, u"", Shape::Ascending},
    {"descending input", 4000, u"abcdefgh", 8, u"", Shape::Descending},
    {"every key equal", 2000, u"q", 1, u"pp", Shape::AllEqual},
    {"few texts, many numbers", 20000, u"01", 3, u"Scanner.Fuser.Separator.Unit"},
    {"large", 60000, u"abcdefghijklmnop", 12, u"Engine.Fuser.", Shape::Random, true},
};

template <class Key> void checkSortAgainstDefinition() {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const std::vector<Key> keys = RandomKeys::drawKeys<Key>(shape, 7);
        auto keyAt = [&](std::uint32_t at) -> const Key& { return keys[at]; };
        const std::vector<std::uint32_t> plain =
            Norvik::Mapping::sortFirstWins<Key, SortMethod::Plain>(keys.size(), keyAt);
        ASSERT_EQ(plain, Fuzz::referenceFirstWins(keys));
        ASSERT_EQ(
            (Norvik::Mapping::sortFirstWins<Key, SortMethod::MultikeyRadix>(keys.size(), keyAt)),
            plain);
        // 0 to 3 send every range to the comparison of whole keys after that many levels.
        for (const int splits : {0, 1, 3}) {
            SCOPED_TRACE(splits);
            ASSERT_EQ(
                (Norvik::Mapping::SortDetail::MultikeyRadixSort<Key, decltype(keyAt)>(keyAt, splits)
                     .run(keys.size())),
                plain);
        }
    }
}

TEST(FirstWinsSortTest, ProductKeysSortAsTheirDefinition) {
    checkSortAgainstDefinition<std::u16string>();
}

TEST(FirstWinsSortTest, EventKeysSortAsTheirDefinition) {
    checkSortAgainstDefinition<EventKey>();
}

TEST(FirstWinsSortTest, EecKeysSortAsTheirDefinition) {
    checkSortAgainstDefinition<EecKey>();
}

// A position's top bit marks a duplicate in the fast sort, so both ways refuse a count that needs
// it, before they ask for a single key.
TEST(FirstWinsSortTest, RefusesMoreKeysThanPositionsCanMark) {
    auto keyAt = [](std::uint32_t) -> const std::u16string& {
        throw std::logic_error("no key may be asked for");
    };
    const std::size_t tooMany = std::size_t{1} << 31;
    EXPECT_THROW(
        (Norvik::Mapping::sortFirstWins<std::u16string, SortMethod::Plain>(tooMany, keyAt)),
        std::length_error);
    EXPECT_THROW(
        (Norvik::Mapping::sortFirstWins<std::u16string, SortMethod::MultikeyRadix>(tooMany, keyAt)),
        std::length_error);
}

} // namespace
