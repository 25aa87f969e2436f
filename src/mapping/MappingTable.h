#pragma once

#include "common/Prefetch.h"
#include "mapping/EntryBlocks.h"
#include "mapping/TextStore.h"
#include "mapping/sort/FirstWinsSort.h"
#include "mapping/sort/KeyOrder.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace Norvik::Mapping {

/// An ordered table with unique keys from a key to an answer number, filled from a mapping file
/// in file order: of several entries with equal keys the first one in the file wins.
///
/// The entries live in one vector sorted by key, and their texts in the table's `TextStore`,
/// which keeps a million-entry table compact and its look-ups logarithmic. The order is that of
/// `KeyOrder<Key>`: texts by unsigned code units, numbers as signed integers.
template <class Key> class MappingTable {
public:
    /// The key type callers ask with.
    using KeyType = Key;
    /// The key as the table keeps it: its texts are views into the table's own copies.
    using Stored = typename StoredKey<Key>::type;
    // Thirty-two bytes each, so that no entry straddles two cache lines: the product walk reads
    // the entries of its table one after the other for every question, and 24-byte entries made
    // it a fifth slower.
    struct alignas(32) Entry {
        Stored key;
        std::int32_t value;
        /// Position of the entry among the file's entries, 0 for the first.
        std::uint32_t filePosition;
    };
    /// An entry whose key holds its own texts.
    struct OwnedEntry {
        Key key;
        std::int32_t value;
        std::uint32_t filePosition;
    };
    using const_iterator = typename std::vector<Entry>::const_iterator;

    /// The empty table.
    MappingTable() = default;
    MappingTable(MappingTable&&) noexcept = default;
    MappingTable& operator=(MappingTable&&) noexcept = default;

    /// The table of `entries` given in file order (their `filePosition` set by the caller in
    /// ascending order); later entries whose key is already present are dropped.
    static MappingTable fromFileOrder(const std::vector<OwnedEntry>& entries) {
        TextStore texts;
        std::vector<Entry> kept;
        kept.reserve(entries.size());
        for (const OwnedEntry& entry : entries)
            kept.push_back(
                {StoredKey<Key>::store(entry.key, texts), entry.value, entry.filePosition});
        return gather(kept, std::move(texts));
    }
    /// The same for entries gathered in blocks whose texts lie in `texts`, which the table takes
    /// over.
    static MappingTable fromFileOrder(const EntryBlocks<Entry>& entries, TextStore&& texts) {
        return gather(entries, std::move(texts));
    }

    /// The entry whose key equals `key`, or null.
    const Entry* find(const Stored& probe) const {
        using Order = KeyOrder<Stored>;
        auto it = std::lower_bound(
            entries_.begin(), entries_.end(), probe,
            [](const Entry& e, const Stored& k) { return Order::compare(e.key, k) < 0; });
        if (it == entries_.end() || Order::compare(it->key, probe) != 0)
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
    template <class FileOrder>
    static MappingTable gather(const FileOrder& entries, TextStore&& texts) {
        const std::vector<std::uint32_t> order =
            sortFirstWins<Stored>(entries.size(), [&entries](std::uint32_t at) -> const Stored& {
                return entries[at].key;
            });
        MappingTable table;
        table.texts_ = std::move(texts);
        table.entries_.reserve(order.size());
        constexpr std::size_t kAhead = 16;
        for (std::size_t i = 0; i < order.size(); ++i) {
            // The entries are taken in key order from all over the file-order sequence.
            if (i + kAhead < order.size())
                Memory::prefetch(&entries[order[i + kAhead]]);
            table.entries_.push_back(entries[order[i]]);
        }
        return table;
    }

    TextStore texts_;
    std::vector<Entry> entries_;
};

} // namespace Norvik::Mapping
