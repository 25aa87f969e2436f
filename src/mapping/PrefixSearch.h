#pragma once

#include "mapping/KeyOrder.h"
#include "mapping/MappingTable.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace Norvik::Mapping {

/// An ordered table with its binary search made to read the entries' texts seldom.
///
/// The search is the plain one over the table in key order: the same probes, the same order, the
/// same entry found. Beside the entries, in table order, it keeps for each entry four code units
/// of its key inline. Every key that a probe can meet at an entry lies strictly between the two
/// entries that bound the search at that point, so it shares their common prefix; the units kept
/// are the entry's units right after that prefix, and the probe compares the asked key's units
/// there with them. Only where the four agree does it read the entry's text. Where the bounds'
/// texts agree in full (an event key: one source id, several event ids) the event id alone
/// decides, and that is what is kept.
template <class Key> class PrefixSearch {
public:
    using Table = MappingTable<Key>;
    using Entry = typename Table::Entry;
    /// The key as the search is asked: its texts are views, read during the call only.
    using Stored = typename Table::Stored;

    /// The search over the empty table.
    PrefixSearch() = default;
    /// The search over `table`, which it keeps.
    explicit PrefixSearch(Table table) : table_(std::move(table)) { buildProbes(); }

    /// The entry whose key equals `key`, or null.
    const Entry* find(const Stored& key) const {
        const KeyUnits asked = Order::units(key);
        const auto entries = table_.begin();
        std::size_t low = 0;
        std::size_t high = probes_.size();
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            const Probe& probe = probes_[mid];
            int order;
            if (probe.depth == kTailOnly) {
                order = asked.tail == probe.units ? 0 : (asked.tail < probe.units ? -1 : 1);
            } else {
                const std::uint64_t units = asked.chunk(probe.depth);
                if (units != probe.units)
                    order = units < probe.units ? -1 : 1;
                else
                    order = Order::compare(key, entries[static_cast<std::ptrdiff_t>(mid)].key);
            }
            if (order == 0)
                return &entries[static_cast<std::ptrdiff_t>(mid)];
            if (order < 0)
                high = mid;
            else
                low = mid + 1;
        }
        return nullptr;
    }

    /// Number of entries.
    std::size_t size() const { return table_.size(); }
    /// The table searched.
    const Table& table() const { return table_; }

private:
    using Order = KeyOrder<Stored>;
    /// `depth` of an entry where the whole texts of its bounds agree.
    static constexpr std::uint32_t kTailOnly = std::numeric_limits<std::uint32_t>::max();

    struct Probe {
        /// The entry's key units from `depth` on, packed as `KeyUnits::chunk` packs them; its
        /// tail where `depth` is `kTailOnly`.
        std::uint64_t units;
        /// The units that every key met at this entry shares with it.
        std::uint32_t depth;
    };

    static std::size_t unitCount(const KeyUnits& key) { return key.headLength + key.textLength; }

    // The number of leading units two keys share.
    static std::size_t commonUnits(const KeyUnits& a, const KeyUnits& b) {
        const std::size_t shorter = std::min(unitCount(a), unitCount(b));
        std::size_t at = 0;
        for (; at < shorter; at += 4) {
            const std::uint64_t differ = a.chunk(at) ^ b.chunk(at);
            if (differ != 0)
                return std::min(shorter,
                                at + static_cast<std::size_t>(__builtin_clzll(differ)) / 16);
        }
        return shorter;
    }

    // The probe's depth at every entry of the range [low, high), whose bounds are the entries
    // low - 1 and high; `shared[k]` holds the units that entries k - 1 and k share (0 at both
    // ends, where a range has no bound). Answers the least of shared[low .. high], the units that
    // the range's bounds share.
    std::size_t setDepths(std::size_t low, std::size_t high,
                          const std::vector<std::uint32_t>& shared) {
        if (low == high)
            return shared[low];
        const std::size_t mid = low + (high - low) / 2;
        const std::size_t common =
            std::min(setDepths(low, mid, shared), setDepths(mid + 1, high, shared));
        probes_[mid].depth = static_cast<std::uint32_t>(common);
        if (Order::kHasTail && low > 0 && high < probes_.size()) {
            const KeyUnits below = Order::units(table_.begin()[low - 1].key);
            const KeyUnits above = Order::units(table_.begin()[high].key);
            if (common == unitCount(below) && common == unitCount(above))
                probes_[mid].depth = kTailOnly;
        }
        return common;
    }

    void buildProbes() {
        const std::size_t count = table_.size();
        if (count == 0)
            return;
        const auto entries = table_.begin();
        constexpr std::size_t kAhead = 8;
        std::vector<std::uint32_t> shared(count + 1, 0);
        for (std::size_t k = 1; k < count; ++k) {
            // The texts lie in file order, all over the table's store.
            if (k + kAhead < count)
                SortDetail::prefetch(Order::units(entries[k + kAhead].key).text);
            shared[k] = static_cast<std::uint32_t>(
                commonUnits(Order::units(entries[k - 1].key), Order::units(entries[k].key)));
        }
        probes_.resize(count);
        setDepths(0, count, shared);
        for (std::size_t k = 0; k < count; ++k) {
            const KeyUnits units = Order::units(entries[k].key);
            Probe& probe = probes_[k];
            probe.units = probe.depth == kTailOnly ? units.tail : units.chunk(probe.depth);
        }
    }

    Table table_;
    std::vector<Probe> probes_; ///< one per entry, in table order
};

} // namespace Norvik::Mapping
