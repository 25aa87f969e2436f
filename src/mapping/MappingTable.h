#pragma once

#include "mapping/EntryBlocks.h"
#include "mapping/MappingKeyOrder.h"
#include "mapping/MappingSort.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace Norvik {

/// An ordered table with unique keys from a key to an answer number, filled from a mapping file
/// in file order: of several entries with equal keys the first one in the file wins.
///
/// The entries live in one vector sorted by key, which keeps a million-entry table compact and
/// its look-ups logarithmic. The order is that of `KeyOrder<Key>`: texts by unsigned code units,
/// numbers as signed integers.
template <class Key> class MappingTable {
public:
    struct Entry {
        Key key;
        std::int32_t value;
        /// Position of the entry among the file's entries, 0 for the first.
        std::uint32_t filePosition;
    };
    using const_iterator = typename std::vector<Entry>::const_iterator;

    /// The empty table.
    MappingTable() = default;

    /// The table of `entries` given in file order (their `filePosition` set by the caller in
    /// ascending order); later entries whose key is already present are dropped.
    static MappingTable fromFileOrder(std::vector<Entry> entries) { return gather(entries); }
    /// The same for entries gathered in blocks; the kept ones are moved out of `entries`.
    static MappingTable fromFileOrder(EntryBlocks<Entry>& entries) { return gather(entries); }

    /// The entry whose key equals `key`, or null.
    const Entry* find(const Key& key) const {
        auto it = std::lower_bound(
            entries_.begin(), entries_.end(), key,
            [](const Entry& e, const Key& k) { return KeyOrder<Key>::compare(e.key, k) < 0; });
        if (it == entries_.end() || KeyOrder<Key>::compare(it->key, key) != 0)
            return nullptr;
        return &*it;
    }

    /// Number of entries (distinct keys).
    std::size_t size() const { return entries_.size(); }
    /// Whether the table has no entry.
    bool empty() const { return entries_.empty(); }
    /// Entries in key order.
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    template <class FileOrder> static MappingTable gather(FileOrder& entries) {
        const std::vector<std::uint32_t> order = sortedFirstPositions<Key>(
            entries.size(), [&entries](std::uint32_t at) -> const Key& { return entries[at].key; });
        MappingTable table;
        table.entries_.reserve(order.size());
        constexpr std::size_t kAhead = 16;
        for (std::size_t i = 0; i < order.size(); ++i) {
            // The entries are taken in key order from all over the file-order sequence.
            if (i + kAhead < order.size())
                mapping_sort::prefetch(&entries[order[i + kAhead]]);
            table.entries_.push_back(std::move(entries[order[i]]));
        }
        return table;
    }

    std::vector<Entry> entries_;
};

} // namespace Norvik
