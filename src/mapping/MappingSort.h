#pragma once

#include "mapping/MappingKeyOrder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Norvik {

/// The positions 0 to `count` - 1 of the keys that `keyAt(position)` gives, in key order, each
/// run of equal keys reduced to its lowest position.
///
/// A comparison sort of a million keys spends its time waiting for memory: every comparison
/// reads two texts from wherever they lie. This is a multikey quicksort instead: each position
/// carries four code units of its key, ranges are split on those alone, and a range whose keys
/// agree on them reads the next four. Each text is thus read a few times in all, in passes the
/// processor can overlap. A range that splits badly again and again is finished by std::sort,
/// so no input makes the sort quadratic.
template <class Key, class KeyAt>
std::vector<std::uint32_t> sortedFirstPositions(std::size_t count, const KeyAt& keyAt) {
    using Order = KeyOrder<Key>;
    struct Item {
        std::uint64_t chunk; // four units from the range's depth; (length, tail) once ended
        std::uint32_t position;
        std::uint32_t duplicate;
    };
    struct Range {
        Item* begin;
        std::size_t size;
        std::size_t depth;
        int splitsLeft;
    };
    constexpr std::size_t kSmall = 16;

    auto unitsOf = [&keyAt](const Item& item) { return Order::units(keyAt(item.position)); };
    // Sorts a range by comparing whole keys from `depth` on, then marks the later of equal keys.
    auto sortByKeys = [&unitsOf](Item* begin, Item* end, std::size_t depth) {
        auto less = [&](const Item& a, const Item& b) {
            const int order = unitsOf(a).compareFrom(unitsOf(b), depth);
            return order < 0 || (order == 0 && a.position < b.position);
        };
        if (end - begin <= static_cast<std::ptrdiff_t>(kSmall)) {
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
        for (Item* i = begin + 1; i < end; ++i)
            i->duplicate = unitsOf(i[-1]).compareFrom(unitsOf(*i), depth) == 0;
    };
    auto splitBudget = [](std::size_t size) {
        int bits = 0;
        for (; size > 1; size >>= 1)
            ++bits;
        return 2 * bits + 4;
    };

    std::vector<Item> items(count);
    for (std::size_t i = 0; i < count; ++i) {
        items[i].position = static_cast<std::uint32_t>(i);
        items[i].duplicate = 0;
        items[i].chunk = unitsOf(items[i]).chunk(0);
    }
    std::vector<Range> pending;
    if (count > 0)
        pending.push_back({items.data(), count, 0, splitBudget(count)});
    while (!pending.empty()) {
        const Range range = pending.back();
        pending.pop_back();
        Item* const begin = range.begin;
        if (range.size <= kSmall || range.splitsLeft == 0) {
            sortByKeys(begin, begin + range.size, range.depth);
            continue;
        }

        // Three-way split on the chunk, around the median of three.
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
        // the next four units.
        const std::size_t next = range.depth + 4;
        Item* const equal = begin + lessEnd;
        Item* const equalEnd = begin + greaterBegin;
        Item* continuing = equal;
        for (Item* i = equal; i < equalEnd; ++i) {
            const KeyUnits units = unitsOf(*i);
            if (units.length() <= next) {
                i->chunk = std::uint64_t{static_cast<std::uint32_t>(units.length())} << 32 |
                           units.tail;
                std::swap(*i, *continuing++);
            } else {
                i->chunk = units.chunk(next);
            }
        }
        std::sort(equal, continuing, [](const Item& a, const Item& b) {
            return a.chunk < b.chunk || (a.chunk == b.chunk && a.position < b.position);
        });
        for (Item* i = equal + 1; i < continuing; ++i)
            i->duplicate = i->chunk == i[-1].chunk;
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
            pending.push_back(parts[i]);
    }

    std::vector<std::uint32_t> positions;
    positions.reserve(count);
    for (const Item& item : items) {
        if (!item.duplicate)
            positions.push_back(item.position);
    }
    return positions;
}

} // namespace Norvik
