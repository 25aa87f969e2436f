#pragma once

#include "mapping/MappingKeyOrder.h"
#include "mapping/RadixSort.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace Norvik {
namespace mapping_sort {

/// A 64-bit hash of `length` code units.
struct UnitHash {
    std::uint64_t operator()(const char16_t* text, std::size_t length) const {
        std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
        std::size_t i = 0;
        for (; i + 4 <= length; i += 4) {
            std::uint64_t units;
            std::memcpy(&units, text + i, sizeof units);
            hash = (hash ^ units) * 0xFF51AFD7ED558CCDull;
            hash ^= hash >> 32;
        }
        std::uint64_t rest = 0;
        for (; i < length; ++i)
            rest = rest << 16 | text[i];
        hash = (hash ^ rest) * 0xC4CEB9FE1A85EC53ull;
        return hash ^ hash >> 29;
    }
};

/// Orders keys whose texts repeat, as event files do, where one source reports many events: each
/// distinct text is given a number once, by hashing, only the distinct texts are sorted, and the
/// keys are then ordered as integers made of their text's rank and their number. Reading each
/// key's text once, in file order, is much cheaper than the passes deep into long shared prefixes
/// that sorting every text takes.
///
/// `sortDistinct(texts)` orders distinct texts (as `sortedFirstPositions` does) and answers their
/// indexes in that order. `run` declines (answers nothing) when most texts turn out distinct, for
/// there the keys are better sorted by their texts directly.
template <class Key, class KeyAt, class Hash = UnitHash> class TextGroupSort {
    using Order = KeyOrder<Key>;

public:
    /// `declines` false makes `run` go on however many texts are distinct.
    explicit TextGroupSort(const KeyAt& keyAt, bool declines = true)
        : keyAt_(keyAt), declines_(declines) {}

    /// The positions 0 to `count` - 1 in key order, each run of equal keys reduced to its lowest
    /// position; nothing when the texts are mostly distinct.
    template <class SortDistinct>
    std::optional<std::vector<std::uint32_t>> run(std::size_t count,
                                                  const SortDistinct& sortDistinct) {
        std::vector<std::uint32_t> groupOf(count);
        // Judged early, so that a table of distinct texts pays for little hashing.
        const std::size_t judgeAt = count / 8;
        for (std::size_t i = 0; i < count; ++i) {
            if (declines_ && i == judgeAt && 2 * texts_.size() > judgeAt)
                return std::nullopt;
            const KeyUnits units = Order::units(keyAt_(static_cast<std::uint32_t>(i)));
            groupOf[i] = groupOfText(units.text, units.textLength);
            if (declines_ && 2 * texts_.size() > count)
                return std::nullopt;
        }

        const std::vector<std::uint32_t> order = sortDistinct(texts_);
        std::vector<std::uint32_t> rankOf(texts_.size());
        for (std::size_t rank = 0; rank < order.size(); ++rank)
            rankOf[order[rank]] = static_cast<std::uint32_t>(rank);

        struct Item {
            std::uint64_t number;
            std::uint32_t position;
        };
        std::vector<Item> items(count);
        for (std::size_t i = 0; i < count; ++i) {
            const KeyUnits units = Order::units(keyAt_(static_cast<std::uint32_t>(i)));
            const std::uint64_t rank = rankOf[groupOf[i]];
            const std::uint64_t number = Order::kHeadLength > 0
                                             ? std::uint64_t{units.head} << 32 | rank
                                             : rank << 32 | units.tail;
            items[i] = {number, static_cast<std::uint32_t>(i)};
        }
        std::vector<Item> scratch(count);
        // Stable, and the items start in file order: the first of equal keys stays first.
        radixSortByNumber(items.data(), scratch.data(), count,
                          [](const Item& item) { return item.number; });

        std::vector<std::uint32_t> positions;
        positions.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (i == 0 || items[i].number != items[i - 1].number)
                positions.push_back(items[i].position);
        }
        return positions;
    }

private:
    /// The number of the text's group, a new one for a text not met before.
    std::uint32_t groupOfText(const char16_t* text, std::size_t length) {
        const std::uint64_t hash = Hash()(text, length);
        const std::uint64_t tag = hash & kTagMask;
        for (std::size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            const std::uint64_t slot = slots_[at];
            if (slot == 0) {
                texts_.emplace_back(text, length);
                const auto group = static_cast<std::uint32_t>(texts_.size() - 1);
                slots_[at] = tag | (group + 1);
                if (2 * texts_.size() > slots_.size())
                    growSlots();
                return group;
            }
            if ((slot & kTagMask) == tag) {
                const std::uint32_t group = static_cast<std::uint32_t>(slot) - 1;
                const std::u16string_view known = texts_[group];
                if (known.size() == length &&
                    std::memcmp(known.data(), text, length * sizeof(char16_t)) == 0)
                    return group;
            }
        }
    }

    void growSlots() {
        std::vector<std::uint64_t> old(2 * slots_.size(), 0);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const std::uint64_t slot : old) {
            if (slot == 0)
                continue;
            const std::u16string_view text = texts_[static_cast<std::uint32_t>(slot) - 1];
            std::size_t at = Hash()(text.data(), text.size()) & mask;
            while (slots_[at] != 0)
                at = (at + 1) & mask;
            slots_[at] = slot;
        }
    }

    /// A slot holds the high half of its text's hash and the group's number plus one; 0 is free.
    static constexpr std::uint64_t kTagMask = 0xFFFFFFFF00000000ull;

    const KeyAt& keyAt_;
    const bool declines_;
    /// The distinct texts, by group number: views of the keys' own, which stay in place.
    std::vector<std::u16string_view> texts_;
    std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(1024, 0);
};

} // namespace mapping_sort
} // namespace Norvik
