// Keys made from the input's bytes, each built on a prefix of the key before it or repeating an
// earlier one (in another case, when the byte says so), sorted as the three kinds of table key.
// Checks: the table's sort against its plain definition, also when every range goes to the
// comparison of whole keys early, and the plain definition against std::stable_sort by the keys'
// own operator<. Built with the sort's assertions on (see CMakeLists.txt), which check each
// range's invariants on the way.

#include "FuzzSupport.h"
#include "ReferenceOrder.h"

#include "mapping/EecMap.h"
#include "mapping/EventMap.h"
#include "mapping/sort/FirstWinsSort.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Units a sort can get wrong: zero, the top of the signed range and past it, letters of both
// cases, non-ASCII, both halves of a surrogate pair and the largest unit.
constexpr char16_t kUnits[] = {u'a',   u'b',   u'A',   u'B',   u'.',   u'0',   0x0000, 0x007F,
                               0x0080, 0x00E9, 0x7FFF, 0x8000, 0xD800, 0xDC00, 0xFFFD, 0xFFFF};
constexpr std::int32_t kNumbers[] = {INT32_MIN, -65536, -1, 0, 1, 2, 65535, 65536, INT32_MAX};
// More keys make each input slower without reaching further into the sort.
constexpr std::size_t kMostKeys = 4000;

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}
    bool empty() const { return at_ == end_; }
    std::uint8_t next() { return at_ == end_ ? 0 : *at_++; }

private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

struct Drawn {
    std::u16string text;
    std::int32_t number;
};

std::int32_t drawNumber(Bytes& bytes) {
    const std::uint8_t b = bytes.next();
    if (b < 0xF0)
        return kNumbers[b % (sizeof kNumbers / sizeof kNumbers[0])];
    std::uint32_t raw = 0;
    for (int i = 0; i < 4; ++i)
        raw = raw << 8 | bytes.next();
    return static_cast<std::int32_t>(raw);
}

std::vector<Drawn> drawKeys(Bytes& bytes) {
    std::vector<Drawn> keys;
    while (!bytes.empty() && keys.size() < kMostKeys) {
        const std::uint8_t head = bytes.next();
        Drawn key;
        if (head >= 0xF0 && !keys.empty()) {
            key = keys[(std::size_t{bytes.next()} << 8 | bytes.next()) % keys.size()];
            if (head & 1) {
                for (char16_t& c : key.text) {
                    if (c >= u'a' && c <= u'z')
                        c = static_cast<char16_t>(c - u'a' + u'A');
                    else if (c >= u'A' && c <= u'Z')
                        c = static_cast<char16_t>(c - u'A' + u'a');
                }
            }
            if (head & 2)
                key.number = drawNumber(bytes);
        } else {
            if (!keys.empty())
                key.text = keys.back().text.substr(0, head % 48);
            for (std::size_t n = bytes.next() % 24; n > 0; --n) {
                const std::uint8_t b = bytes.next();
                key.text += b < 0xF0 ? kUnits[b % 16]
                                     : static_cast<char16_t>(bytes.next() << 8 | bytes.next());
            }
            key.number = drawNumber(bytes);
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

template <class Key> void checkSort(const std::vector<Key>& keys, int splits, const char* what) {
    using Norvik::Mapping::SortMethod;
    auto keyAt = [&keys](std::uint32_t at) -> const Key& { return keys[at]; };
    const std::vector<std::uint32_t> plain =
        Norvik::Mapping::sortFirstWins<Key, SortMethod::Plain>(keys.size(), keyAt);
    if (plain != Fuzz::referenceFirstWins(keys))
        Fuzz::fail(std::string(what) + ": the plain sort differs from the keys' operator<");
    if (Norvik::Mapping::sortFirstWins<Key, SortMethod::MultikeyRadix>(keys.size(), keyAt) != plain)
        Fuzz::fail(std::string(what) + ": the fast sort differs from the plain one");
    if (Norvik::Mapping::SortDetail::MultikeyRadixSort<Key, decltype(keyAt)>(keyAt, splits)
            .run(keys.size()) != plain)
        Fuzz::fail(std::string(what) + ": the fast sort with a split limit differs");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(data, size);
    const int splits = bytes.next() % 4;
    const std::vector<Drawn> drawn = drawKeys(bytes);
    std::vector<std::u16string> products;
    std::vector<Norvik::Mapping::EventKey> events;
    std::vector<Norvik::Mapping::EecKey> eecs;
    for (const Drawn& key : drawn) {
        products.push_back(key.text);
        events.emplace_back(key.text, key.number);
        eecs.emplace_back(key.number, key.text);
    }
    checkSort(products, splits, "product keys");
    checkSort(events, splits, "event keys");
    checkSort(eecs, splits, "eec keys");
    return 0;
}
