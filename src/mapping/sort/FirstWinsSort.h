#pragma once

#include "common/Prefetch.h"
#include "mapping/sort/KeyOrder.h"
#include "mapping/sort/NumberRadixSort.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace Norvik::Mapping {
namespace SortDetail {

/// Chunks of four code units that each key being sorted keeps at hand: its text is read once
/// per this many chunks of depth.
constexpr std::size_t kCachedChunks = 2;
constexpr std::size_t kCachedUnits = 4 * kCachedChunks;

/// One key being sorted: where its text lies, and `kCachedUnits` code units of it from the last
/// multiple of `kCachedUnits` at or below the depth of the range it is in.
struct SortItem {
    /// The cached units, four to a chunk; the chunk at the range's depth of a key that has ended
    /// there holds its length and tail instead.
    std::uint64_t chunks[kCachedChunks];
    const char16_t* text;
    std::uint32_t textLength;
    /// The key's position; the top bit marks a key equal to the one before it.
    std::uint32_t position;
};

/// An item of a key with a trailing number, which it carries so that keys whose texts agree are
/// ordered without going back to the keys.
struct SortItemWithTail : SortItem {
    std::uint32_t tail;
};

constexpr std::uint32_t kDuplicate = 0x80000000u;

/// The multikey radix sort behind `sortFirstWins` (see there for what it answers).
///
/// A comparison sort of a million keys spends its time waiting for memory: every comparison
/// reads two texts from wherever they lie. Here each position carries a few code units of its
/// key, a range is ordered on its next four by counting, and each run of keys that agree on them
/// goes on with the four after. Each text is thus read a few times in all, in passes the
/// processor can overlap. Small ranges are finished by comparing whole keys; `splitsPerRange`,
/// when not negative, sends every range there after that many levels.
template <class Key, class KeyAt> class MultikeyRadixSort {
    using Order = KeyOrder<Key>;
    using Item = std::conditional_t<Order::kHasTail, SortItemWithTail, SortItem>;

public:
    explicit MultikeyRadixSort(const KeyAt& keyAt, int splitsPerRange = -1)
        : keyAt_(keyAt), splitsPerRange_(splitsPerRange) {}

    std::vector<std::uint32_t> run(std::size_t count) {
        assert(count < kDuplicate);
        std::vector<Item> items(count);
        for (std::size_t i = 0; i < count; ++i) {
            const KeyUnits units = Order::units(keyAt_(static_cast<std::uint32_t>(i)));
            Item& item = items[i];
            for (std::size_t k = 0; k < kCachedChunks; ++k)
                item.chunks[k] = units.chunk(4 * k);
            item.text = units.text;
            item.textLength = static_cast<std::uint32_t>(units.textLength);
            item.position = static_cast<std::uint32_t>(i);
            if constexpr (Order::kHasTail)
                item.tail = units.tail;
        }
        scratch_.resize(count);
        first_ = items.data();
        last_ = items.data() + count;
        if (count > 0)
            pending_.push_back({items.data(), count, 0, splitsPerRange_});
        while (!pending_.empty()) {
            const Range range = pending_.back();
            pending_.pop_back();
            assert(holds(range));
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
        assert(std::adjacent_find(positions.begin(), positions.end(),
                                  [this](std::uint32_t a, std::uint32_t b) {
                                      return Order::compare(keyAt_(a), keyAt_(b)) >= 0;
                                  }) == positions.end());
        return positions;
    }

private:
    struct Range {
        Item* begin;
        std::size_t size;
        std::size_t depth; ///< the keys agree on their units before it
        int splitsLeft;    ///< negative: no limit
    };
    static constexpr std::size_t kSmall = 16;
    /// Below this size a range is ordered on its chunks by comparisons, not by counting.
    static constexpr std::size_t kCountingFrom = 256;
    static constexpr std::ptrdiff_t kPrefetchAhead = 24;

    std::uint32_t lengthOf(const Item& item) const { return Order::kHeadLength + item.textLength; }
    std::uint32_t tailOf(const Item& item) const {
        if constexpr (Order::kHasTail)
            return item.tail;
        return 0;
    }

    static std::size_t cacheEnd(std::size_t depth) {
        return depth - depth % kCachedUnits + kCachedUnits;
    }
    static std::size_t chunkAt(std::size_t depth) { return depth % kCachedUnits / 4; }

    /// What a range waiting to be sorted must be (checked in debug builds only): inside the
    /// items, at a depth where a chunk starts, below the end of each key unless at the start, its
    /// keys agreeing before the depth, none marked equal yet, and each caching its own units.
    bool holds(const Range& range) const {
        if (range.size == 0 || range.begin < first_ || range.begin + range.size > last_)
            return false;
        if (range.depth % 4 != 0 || range.splitsLeft < -1 ||
            (splitsPerRange_ >= 0 && range.splitsLeft > splitsPerRange_))
            return false;
        const std::size_t cacheFrom = range.depth - range.depth % kCachedUnits;
        const KeyUnits firstUnits = Order::units(keyAt_(range.begin->position));
        for (const Item* i = range.begin; i < range.begin + range.size; ++i) {
            if ((i->position & kDuplicate) != 0)
                return false;
            if (range.depth > 0 && lengthOf(*i) <= range.depth)
                return false;
            const KeyUnits units = Order::units(keyAt_(i->position));
            for (std::size_t at = 0; at < range.depth; at += 4) {
                if (units.chunk(at) != firstUnits.chunk(at))
                    return false;
            }
            for (std::size_t c = 0; c < kCachedChunks; ++c) {
                if (i->chunks[c] != units.chunk(cacheFrom + 4 * c))
                    return false;
            }
            if (i->text != units.text || i->textLength != units.textLength ||
                tailOf(*i) != units.tail)
                return false;
        }
        return true;
    }

    /// The order of two keys of a range at `depth`: they agree before it, and their cached
    /// chunks hold their units up to `cacheEnd(depth)`.
    int compareItems(const Item& a, const Item& b, std::size_t depth) const {
        const std::size_t end = cacheEnd(depth);
        const std::uint32_t aLength = lengthOf(a);
        const std::uint32_t bLength = lengthOf(b);
        bool ended = false;
        for (std::size_t at = depth; at < end; at += 4) {
            const std::size_t k = chunkAt(at);
            if (a.chunks[k] != b.chunks[k])
                return a.chunks[k] < b.chunks[k] ? -1 : 1;
            if (aLength <= at + 4 || bLength <= at + 4) {
                // One ends within the chunk: it is a prefix of the other, or equal to it.
                if (aLength != bLength)
                    return aLength < bLength ? -1 : 1;
                ended = true;
                break;
            }
        }
        if (!ended) {
            const std::size_t skip = end - Order::kHeadLength;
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
        // cached units do not decide.
        const std::size_t textFrom = cacheEnd(range.depth);
        for (Item* i = begin; i < end; ++i) {
            if (lengthOf(*i) > textFrom)
                Memory::prefetch(i->text + (textFrom - Order::kHeadLength));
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
        assert(std::is_sorted(begin, end, less));
        for (Item* i = begin + 1; i < end; ++i) {
            if (compareItems(i[-1], *i, range.depth) == 0)
                i->position |= kDuplicate;
        }
    }

    /// Orders a range on its chunks, then settles each run of keys that agree on theirs.
    void split(const Range& range) {
        Item* const begin = range.begin;
        const std::size_t size = range.size;
        const std::size_t k = chunkAt(range.depth);
        auto byChunk = [k](const Item& a, const Item& b) { return a.chunks[k] < b.chunks[k]; };
        if (size >= kCountingFrom) {
            sortByChunk(begin, size, k);
        } else {
            std::sort(begin, begin + size, byChunk);
        }
        assert(std::is_sorted(begin, begin + size, byChunk));
        const int splitsLeft = range.splitsLeft < 0 ? -1 : range.splitsLeft - 1;
        for (std::size_t i = 0; i < size;) {
            std::size_t end = i + 1;
            while (end < size && begin[end].chunks[k] == begin[i].chunks[k])
                ++end;
            if (end - i > 1)
                settleRun(begin + i, end - i, range.depth, splitsLeft, begin + size);
            i = end;
        }
    }

    /// Orders `size` items on chunk `k` by counting (the high byte of every ASCII unit, and
    /// whatever the range's keys share, take no pass).
    void sortByChunk(Item* items, std::size_t size, std::size_t k) {
        radixSortByNumber(items, scratch_.data(), size,
                          [k](const Item& item) { return item.chunks[k]; });
    }

    /// Keys that agree on the chunk at `depth`: those that end within it are ordered by length
    /// (the shorter is a prefix of the longer), then by tail and position; the others go on with
    /// the next four units. Once the cached ones are used up, the next are read from texts that
    /// lie all over memory, so each is asked for a few items ahead (up to `rangeEnd`) and the
    /// waits overlap.
    void settleRun(Item* run, std::size_t size, std::size_t depth, int splitsLeft,
                   const Item* rangeEnd) {
        assert(size > 1 && run + size <= rangeEnd);
        const std::size_t k = chunkAt(depth);
        const std::size_t next = depth + 4;
        const bool refill = next % kCachedUnits == 0;
        const std::size_t nextInText = next - Order::kHeadLength;
        Item* const runEnd = run + size;
        Item* continuing = run;
        for (Item* i = run; i < runEnd; ++i) {
            if (rangeEnd - i > kPrefetchAhead) {
                const Item& ahead = i[kPrefetchAhead];
                if (refill && lengthOf(ahead) > next)
                    Memory::prefetch(ahead.text + nextInText);
            }
            const std::uint32_t length = lengthOf(*i);
            if (length <= next) {
                i->chunks[k] = std::uint64_t{length} << 32 | tailOf(*i);
                std::swap(*i, *continuing++);
            } else if (refill) {
                for (std::size_t c = 0; c < kCachedChunks; ++c)
                    i->chunks[c] = packUnits(i->text, i->textLength, nextInText + 4 * c);
            }
        }
        std::sort(run, continuing, [k](const Item& a, const Item& b) {
            return a.chunks[k] < b.chunks[k] ||
                   (a.chunks[k] == b.chunks[k] && a.position < b.position);
        });
        for (Item* i = run + 1; i < continuing; ++i) {
            if (i->chunks[k] == i[-1].chunks[k])
                i->position |= kDuplicate;
        }
        const auto continuingSize = static_cast<std::size_t>(runEnd - continuing);
        if (continuingSize > 1)
            pending_.push_back({continuing, continuingSize, next, splitsLeft});
    }

    const KeyAt& keyAt_;
    const int splitsPerRange_;
    const Item* first_ = nullptr;
    const Item* last_ = nullptr;
    std::vector<Range> pending_;
    std::vector<Item> scratch_;
};

} // namespace SortDetail

/// How `sortFirstWins` finds its answer: by its plain definition, or by the multikey radix sort
/// (`SortDetail::MultikeyRadixSort`), which gives the same answer about five times faster on a
/// million keys.
enum class SortMethod { Plain, MultikeyRadix };

/// The method tables sort their keys with.
constexpr SortMethod kTableSort = SortMethod::MultikeyRadix;

/// The positions 0 to `count` - 1 of the keys that `keyAt(position)` gives, in the key order of
/// `KeyOrder<Key>`, each run of equal keys reduced to its lowest position: of several entries of
/// a file with equal keys the first one wins. The texts must stay in place meanwhile.
template <class Key, SortMethod Method = kTableSort, class KeyAt>
std::vector<std::uint32_t> sortFirstWins(std::size_t count, const KeyAt& keyAt) {
    if (count >= SortDetail::kDuplicate)
        throw std::length_error("too many mapping entries to sort");
    if constexpr (Method == SortMethod::Plain) {
        using Order = KeyOrder<Key>;
        std::vector<std::uint32_t> positions(count);
        std::iota(positions.begin(), positions.end(), 0u);
        std::stable_sort(positions.begin(), positions.end(), [&](std::uint32_t a, std::uint32_t b) {
            return Order::compare(keyAt(a), keyAt(b)) < 0;
        });
        positions.erase(std::unique(positions.begin(), positions.end(),
                                    [&](std::uint32_t a, std::uint32_t b) {
                                        return Order::compare(keyAt(a), keyAt(b)) == 0;
                                    }),
                        positions.end());
        return positions;
    } else {
        return SortDetail::MultikeyRadixSort<Key, KeyAt>(keyAt).run(count);
    }
}

} // namespace Norvik::Mapping
