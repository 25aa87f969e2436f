#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace Norvik::Mapping {
namespace SortDetail {

/// Sorts the `size` items at `items` by the 64-bit number `keyOf(item)`, keeping items with equal
/// numbers in their order, using `scratch` (room for `size` items) on the way.
///
/// A least-significant-digit radix sort, a byte at a time: one pass counts all eight bytes, and a
/// byte in which all items agree takes no pass of its own. Each pass is a read and a scatter in
/// sequence, where a comparison sort would branch unpredictably on every item.
template <class T, class KeyOf>
void radixSortByNumber(T* items, T* scratch, std::size_t size, const KeyOf& keyOf) {
    if (size < 2)
        return;
    std::uint32_t counts[8][256] = {};
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint64_t number = keyOf(items[i]);
        for (unsigned byte = 0; byte < 8; ++byte)
            ++counts[byte][(number >> (8 * byte)) & 0xFFu];
    }
    T* from = items;
    T* to = scratch;
    for (unsigned byte = 0; byte < 8; ++byte) {
        std::uint32_t* const starts = counts[byte];
        const unsigned shift = 8 * byte;
        if (starts[(keyOf(items[0]) >> shift) & 0xFFu] == size)
            continue;
        std::uint32_t at = 0;
        for (unsigned digit = 0; digit < 256; ++digit) {
            const std::uint32_t count = starts[digit];
            starts[digit] = at;
            at += count;
        }
        for (std::size_t i = 0; i < size; ++i)
            to[starts[(keyOf(from[i]) >> shift) & 0xFFu]++] = from[i];
        std::swap(from, to);
    }
    if (from != items)
        std::copy(from, from + size, items);
}

} // namespace SortDetail
} // namespace Norvik::Mapping
