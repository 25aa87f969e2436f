#pragma once

#include "mapping/MappingTable.h"
#include "mapping/sort/FirstWinsSort.h"
#include "mapping/sort/KeyOrder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace Norvik::Mapping {

/// An ordered table with a binary search that waits little on memory.
///
/// The table stays in key order; beside it the search keeps one probe per entry, laid out as the
/// search tree is walked: the root first, then the two entries of the second level, then the
/// four of the third, and so on, so the next levels of a search lie together and are fetched
/// while the current one is compared (four probes to a cache line: the four grandchildren of a
/// probe share one). Each probe names its entry and holds four code units of the entry's key.
/// Every key that the search can meet at a probe lies strictly between the two entries that
/// bound that probe's subtree, so it shares their common prefix; the units kept are the entry's
/// units right after that prefix, and the asked key's units there are compared with them. Only
/// where the four agree is the entry's text read. Where the bounds' texts agree in full (an event
/// key: one source id, several event ids) the event id alone decides, and that is what is kept.
/// Keys are unique, so the entry found is the one entry with the asked key, as in any search of
/// the table.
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
        const std::size_t count = table_.size();
        std::size_t at = 1;
        while (at <= count) {
            // The probes three levels down fill two cache lines.
            if (8 * at + 4 <= count) {
                SortDetail::prefetch(&probe(8 * at));
                SortDetail::prefetch(&probe(8 * at + 4));
            }
            const Probe& p = probe(at);
            int order;
            if (p.depth == kTailOnly) {
                order = asked.tail == p.units ? 0 : (asked.tail < p.units ? -1 : 1);
            } else {
                const std::uint64_t units = asked.chunk(p.depth);
                if (units != p.units)
                    order = units < p.units ? -1 : 1;
                else
                    order = Order::compare(key, entry(p.entry).key);
            }
            if (order == 0)
                return &entry(p.entry);
            at = 2 * at + (order > 0 ? 1 : 0);
        }
        return nullptr;
    }

    /// Number of entries.
    std::size_t size() const { return table_.size(); }
    /// The table searched.
    const Table& table() const { return table_; }

private:
    using Order = KeyOrder<Stored>;
    /// `depth` of a probe where the whole texts of its bounds agree.
    static constexpr std::uint32_t kTailOnly = std::numeric_limits<std::uint32_t>::max();

    struct Probe {
        /// The entry's key units from `depth` on, packed as `KeyUnits::chunk` packs them; its
        /// tail where `depth` is `kTailOnly`.
        std::uint64_t units;
        /// The units that every key met at this probe shares with its entry.
        std::uint32_t depth;
        /// The entry's position in the table.
        std::uint32_t entry;
    };
    struct alignas(64) Line {
        Probe probes[4];
    };

    const Probe& probe(std::size_t at) const { return lines_[at / 4].probes[at % 4]; }
    Probe& probe(std::size_t at) { return lines_[at / 4].probes[at % 4]; }
    const Entry& entry(std::size_t at) const {
        return table_.begin()[static_cast<std::ptrdiff_t>(at)];
    }

    static std::size_t unitCount(const KeyUnits& key) { return key.headLength + key.textLength; }

    // The number of leading units two keys share.
    static std::size_t commonUnits(const KeyUnits& a, const KeyUnits& b) {
        const std::size_t shorter = std::min(unitCount(a), unitCount(b));
        for (std::size_t at = 0; at < shorter; at += 4) {
            const std::uint64_t differ = a.chunk(at) ^ b.chunk(at);
            if (differ != 0)
                return std::min(shorter,
                                at + static_cast<std::size_t>(__builtin_clzll(differ)) / 16);
        }
        return shorter;
    }

    // Gives the probes of the subtree at `at` the entries from `next` on, in key order, and
    // answers the position after them.
    std::size_t placeEntries(std::size_t at, std::size_t next) {
        if (at > table_.size())
            return next;
        next = placeEntries(2 * at, next);
        probe(at).entry = static_cast<std::uint32_t>(next);
        return placeEntries(2 * at + 1, next + 1);
    }

    // Sets the depth of every probe of the subtree at `at`, whose entries are [low, high) and
    // whose bounds are the entries low - 1 and high; `shared[k]` holds the units that entries
    // k - 1 and k share (0 at both ends, where a subtree has no bound). Answers the least of
    // shared[low .. high], the units that the subtree's bounds share.
    std::size_t setDepths(std::size_t at, std::size_t low, std::size_t high,
                          const std::vector<std::uint32_t>& shared) {
        if (at > table_.size())
            return shared[low];
        Probe& p = probe(at);
        const std::size_t common = std::min(setDepths(2 * at, low, p.entry, shared),
                                            setDepths(2 * at + 1, p.entry + 1, high, shared));
        p.depth = static_cast<std::uint32_t>(common);
        if (Order::kHasTail && low > 0 && high < table_.size()) {
            const KeyUnits below = Order::units(entry(low - 1).key);
            const KeyUnits above = Order::units(entry(high).key);
            if (common == unitCount(below) && common == unitCount(above))
                p.depth = kTailOnly;
        }
        return common;
    }

    void buildProbes() {
        const std::size_t count = table_.size();
        if (count == 0)
            return;
        constexpr std::size_t kAhead = 8;
        std::vector<std::uint32_t> shared(count + 1, 0);
        for (std::size_t k = 1; k < count; ++k) {
            // The texts lie in file order, all over the table's store.
            if (k + kAhead < count)
                SortDetail::prefetch(Order::units(entry(k + kAhead).key).text);
            shared[k] = static_cast<std::uint32_t>(
                commonUnits(Order::units(entry(k - 1).key), Order::units(entry(k).key)));
        }
        lines_.resize(count / 4 + 1);
        placeEntries(1, 0);
        setDepths(1, 0, count, shared);
        for (std::size_t at = 1; at <= count; ++at) {
            Probe& p = probe(at);
            const KeyUnits units = Order::units(entry(p.entry).key);
            p.units = p.depth == kTailOnly ? units.tail : units.chunk(p.depth);
        }
    }

    Table table_;
    std::vector<Line> lines_; ///< the probes, the root at position 1 and the children of k at 2k
};

} // namespace Norvik::Mapping
