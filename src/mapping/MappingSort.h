#pragma once

#include "mapping/MappingKeyOrder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Norvik {
namespace mapping_sort {

/// One key being sorted: where its text lies, and four code units of it from the depth of the
/// range it is in.
struct Item {
    /// Four units from the range's depth; once the key has ended, its length and tail.
    std::uint64_t chunk;
    const char16_t* text;
    std::uint32_t textLength;
    /// The key's position; the top bit marks a key equal to the one before it.
    std::uint32_t position;
};

constexpr std::uint32_t kDuplicate = 0x80000000u;

/// The units of `length` at `text` from `at` on, packed as `KeyUnits::chunk` packs them.
inline std::uint64_t packUnits(const char16_t* text, std::size_t length, std::size_t at) {
    if (at + 4 <= length) {
        const char16_t* p = text + at;
        return std::uint64_t{p[0]} << 48 | std::uint64_t{p[1]} << 32 | std::uint64_t{p[2]} << 16 |
               std::uint64_t{p[3]};
    }
    std::uint64_t packed = 0;
    for (std::size_t k = at; k < at + 4; ++k)
        packed = packed << 16 | (k < length ? text[k] : 0u);
    return packed;
}

inline void prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

template <class Key, class KeyAt> class FirstWinsSort {
public:
    FirstWinsSort(const KeyAt& keyAt, int splitsPerRange)
        : keyAt_(keyAt), splitsPerRange_(splitsPerRange) {}

    std::vector<std::uint32_t> run(std::size_t count) {
        if (count >= kDuplicate)
            throw std::length_error("too many mapping entries to sort");
        std::vector<Item> items(count);
        for (std::size_t i = 0; i < count; ++i) {
            const KeyUnits units = Order::units(keyAt_(static_cast<std::uint32_t>(i)));
            items[i] = {units.chunk(0), units.text, static_cast<std::uint32_t>(units.textLength),
                        static_cast<std::uint32_t>(i)};
        }
        if (count > 0)
            pending_.push_back({items.data(), count, 0, splitBudget(count)});
        while (!pending_.empty()) {
            const Range range = pending_.back();
            pending_.pop_back();
            if (range.size <= kSmall || range.splitsLeft == 0)
                sortByWholeKeys(range);
            else
                split(range);
        }

        std::vector<std::uint32_t> positions;
        positions.reserve(count);
        for (const Item& item : items) {
            if ((item.position & kDuplicate) == 0)
                positions.push_back(item.position);
        }
        return positions;
    }

private:
    using Order = KeyOrder<Key>;
    struct Range {
        Item* begin;
        std::size_t size;
        std::size_t depth; ///< the keys agree on their units before it
        int splitsLeft;
    };
    static constexpr std::size_t kSmall = 16;
    static constexpr std::ptrdiff_t kPrefetchAhead = 8;

    std::uint32_t positionOf(const Item& item) const { return item.position & ~kDuplicate; }
    std::uint32_t lengthOf(const Item& item) const { return Order::kHeadLength + item.textLength; }
    std::uint32_t tailOf(const Item& item) const {
        if constexpr (Order::kHasTail)
            return Order::units(keyAt_(positionOf(item))).tail;
        return 0;
    }

    int splitBudget(std::size_t size) const {
        if (splitsPerRange_ >= 0)
            return splitsPerRange_;
        int bits = 0;
        for (; size > 1; size >>= 1)
            ++bits;
        return 2 * bits + 4;
    }

    /// The order of two keys of a range at `depth`: they agree before it, and their chunks
    /// hold the four units from it.
    int compareItems(const Item& a, const Item& b, std::size_t depth) const {
        if (a.chunk != b.chunk)
            return a.chunk < b.chunk ? -1 : 1;
        const std::size_t next = depth + 4;
        const std::uint32_t aLength = lengthOf(a);
        const std::uint32_t bLength = lengthOf(b);
        if (aLength <= next || bLength <= next) {
            // One ends within the chunk: it is a prefix of the other, or equal to it.
            if (aLength != bLength)
                return aLength < bLength ? -1 : 1;
        } else {
            const std::size_t skip = next - Order::kHeadLength;
            const int text = compareCodeUnits(a.text + skip, a.textLength - skip, b.text + skip,
                                              b.textLength - skip);
            if (text != 0)
                return text;
        }
        if constexpr (!Order::kHasTail)
            return 0;
        const std::uint32_t aTail = tailOf(a);
        const std::uint32_t bTail = tailOf(b);
        if (aTail == bTail)
            return 0;
        return aTail < bTail ? -1 : 1;
    }

    /// Sorts a small or badly splitting range by whole keys, then marks the later of equal keys.
    void sortByWholeKeys(const Range& range) const {
        Item* const begin = range.begin;
        Item* const end = begin + range.size;
        // Most keys end up in small ranges, whose texts are asked for all at once in case the
        // chunks do not decide.
        const std::size_t skip = range.depth + 4 - Order::kHeadLength;
        for (Item* i = begin; i < end; ++i) {
            prefetch(i->text + std::min<std::size_t>(skip, i->textLength));
            if (Order::kHasTail)
                prefetch(&keyAt_(positionOf(*i)));
        }
        auto less = [&](const Item& a, const Item& b) {
            const int order = compareItems(a, b, range.depth);
            return order < 0 || (order == 0 && a.position < b.position);
        };
        if (range.size <= kSmall) {
            for (Item* i = begin + 1; i < end; ++i) {
                const Item moving = *i;
                Item* at = i;
                for (; at > begin && less(moving, at[-1]); --at)
                    *at = at[-1];
                *at = moving;
            }
        } else {
            std::sort(begin, end, less);
        }
        for (Item* i = begin + 1; i < end; ++i) {
            if (compareItems(i[-1], *i, range.depth) == 0)
                i->position |= kDuplicate;
        }
    }

    void split(const Range& range) {
        Item* const begin = range.begin;
        // Three ways on the chunk, around the median of three.
        const std::uint64_t first = begin[0].chunk;
        const std::uint64_t middle = begin[range.size / 2].chunk;
        const std::uint64_t last = begin[range.size - 1].chunk;
        const std::uint64_t pivot =
            std::max(std::min(first, middle), std::min(std::max(first, middle), last));
        std::size_t lessEnd = 0;
        std::size_t greaterBegin = range.size;
        for (std::size_t i = 0; i < greaterBegin;) {
            if (begin[i].chunk < pivot)
                std::swap(begin[lessEnd++], begin[i++]);
            else if (begin[i].chunk > pivot)
                std::swap(begin[i], begin[--greaterBegin]);
            else
                ++i;
        }

        // Keys that agree on the chunk: those that end within it are ordered by length (the
        // shorter is a prefix of the longer), then by tail and position; the others go on with
        // the next four units, read from texts that lie all over memory, so each is asked for a
        // few items ahead and the waits overlap.
        const std::size_t next = range.depth + 4;
        const std::size_t nextInText = next - Order::kHeadLength;
        Item* const equal = begin + lessEnd;
        Item* const equalEnd = begin + greaterBegin;
        Item* continuing = equal;
        for (Item* i = equal; i < equalEnd; ++i) {
            if (equalEnd - i > kPrefetchAhead) {
                const Item& ahead = i[kPrefetchAhead];
                if (lengthOf(ahead) > next)
                    prefetch(ahead.text + std::min<std::size_t>(nextInText, ahead.textLength));
                else if (Order::kHasTail)
                    prefetch(&keyAt_(positionOf(ahead)));
            }
            const std::uint32_t length = lengthOf(*i);
            if (length <= next) {
                i->chunk = std::uint64_t{length} << 32 | tailOf(*i);
                std::swap(*i, *continuing++);
            } else {
                i->chunk = packUnits(i->text, i->textLength, nextInText);
            }
        }
        std::sort(equal, continuing, [](const Item& a, const Item& b) {
            return a.chunk < b.chunk || (a.chunk == b.chunk && a.position < b.position);
        });
        for (Item* i = equal + 1; i < continuing; ++i) {
            if (i->chunk == i[-1].chunk)
                i->position |= kDuplicate;
        }

        // The largest part is pushed first and so taken last, which keeps the stack short.
        Range parts[3];
        std::size_t partCount = 0;
        const auto continuingSize = static_cast<std::size_t>(equalEnd - continuing);
        if (continuingSize > 1)
            parts[partCount++] = {continuing, continuingSize, next, splitBudget(continuingSize)};
        if (lessEnd > 1)
            parts[partCount++] = {begin, lessEnd, range.depth, range.splitsLeft - 1};
        if (range.size - greaterBegin > 1)
            parts[partCount++] = {equalEnd, range.size - greaterBegin, range.depth,
                                  range.splitsLeft - 1};
        for (std::size_t i = 1; i < partCount; ++i) {
            for (std::size_t j = i; j > 0 && parts[j - 1].size < parts[j].size; --j)
                std::swap(parts[j - 1], parts[j]);
        }
        for (std::size_t i = 0; i < partCount; ++i)
            pending_.push_back(parts[i]);
    }

    const KeyAt& keyAt_;
    const int splitsPerRange_;
    std::vector<Range> pending_;
};

} // namespace mapping_sort

/// The positions 0 to `count` - 1 of the keys that `keyAt(position)` gives, in key order, each
/// run of equal keys reduced to its lowest position. The texts must stay in place meanwhile.
///
/// A comparison sort of a million keys spends its time waiting for memory: every comparison
/// reads two texts from wherever they lie. This is a multikey quicksort instead: each position
/// carries four code units of its key, ranges are split on those alone, and a range whose keys
/// agree on them reads the next four. Each text is thus read a few times in all, in passes the
/// processor can overlap. A range that splits badly again and again is finished by std::sort,
/// so no input makes the sort quadratic; `splitsPerRange`, when not negative, sets how many splits
/// a range may take before that (the default grows with the range's size).
template <class Key, class KeyAt>
std::vector<std::uint32_t> sortedFirstPositions(std::size_t count, const KeyAt& keyAt,
                                                int splitsPerRange = -1) {
    return mapping_sort::FirstWinsSort<Key, KeyAt>(keyAt, splitsPerRange).run(count);
}

} // namespace Norvik
