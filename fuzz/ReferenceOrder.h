#pragma once

// The table's first-wins order built a second way: std::stable_sort by the keys' own operator<,
// then the first of each run of equal keys. The sort fuzz target and the sort's tests check the
// plain definition in FirstWinsSort.h against it, so that a fault in the key order the two sorts
// share cannot hide.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Fuzz {

template <class Key> std::vector<std::uint32_t> referenceFirstWins(const std::vector<Key>& keys) {
    std::vector<std::uint32_t> positions(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        positions[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(positions.begin(), positions.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    positions.erase(
        std::unique(positions.begin(), positions.end(),
                    [&](std::uint32_t a, std::uint32_t b) { return keys[a] == keys[b]; }),
        positions.end());
    return positions;
}

} // namespace Fuzz
