#pragma once

#include "mapping/MappingTable.h"
#include "mapping/sort/FirstWinsSort.h"
#include "mapping/sort/KeyOrder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Norvik::Mapping {
namespace RunSearchDetail {

inline void prefetchRange(const void* begin, std::size_t bytes) {
    const auto* at = static_cast<const char*>(begin);
    for (std::size_t offset = 0; offset < bytes; offset += 64)
        SortDetail::prefetch(at + offset);
}

/// The first of the `count` codes from `codes` that is not below `asked`, without branches to
/// mispredict; `count` is at least 1, and the answer may be the end.
template <class Code> const Code* lowerBound(const Code* codes, std::size_t count, Code asked) {
    const Code* base = codes;
    while (count > 1) {
        const std::size_t half = count / 2;
        base = base[half] < asked ? base + half : base;
        count -= half;
    }
    return base + (*base < asked ? 1 : 0);
}

/// The first part of a key as its run's entry in the search tree holds it.
template <class Lead> struct LeadSlot;

/// A number: its order bits, the run's number beside them; eight slots share a cache line.
template <> struct LeadSlot<std::int32_t> {
    std::uint32_t bits;
    std::uint32_t run;

    static LeadSlot of(std::int32_t lead, std::uint32_t run) { return {orderedBits(lead), run}; }
    /// The order of `asked` against the slot's lead; `fullLead()` would give the run's lead in
    /// full, which a number never needs.
    template <class FullLead> int compare(std::int32_t asked, const FullLead& /*fullLead*/) const {
        const std::uint32_t a = orderedBits(asked);
        return a == bits ? 0 : (a < bits ? -1 : 1);
    }
};

/// A text: its first units inline, so that one cache line decides a probe; only a text longer
/// than those units, asked with the same ones, reads the rest from the table.
template <> struct alignas(64) LeadSlot<std::u16string_view> {
    static constexpr std::size_t kInline = 28;
    char16_t units[kInline];
    std::uint32_t length;
    std::uint32_t run;

    static LeadSlot of(std::u16string_view lead, std::uint32_t run) {
        LeadSlot slot{};
        slot.length = static_cast<std::uint32_t>(lead.size());
        slot.run = run;
        std::copy_n(lead.data(), std::min(lead.size(), kInline), slot.units);
        return slot;
    }
    template <class FullLead>
    int compare(std::u16string_view asked, const FullLead& fullLead) const {
        const std::size_t askedInline = std::min(asked.size(), kInline);
        const std::size_t slotInline = std::min<std::size_t>(length, kInline);
        const int order = compareCodeUnits(asked.data(), askedInline, units, slotInline);
        // Where both go on past the inline units and agree on them, the rest decides.
        if (order != 0 || askedInline < kInline || slotInline < kInline)
            return order;
        const std::u16string_view full = fullLead();
        return compareCodeUnits(asked.data() + kInline, asked.size() - kInline,
                                full.data() + kInline, full.size() - kInline);
    }
};

/// The second part of a key as the search compares it inside a run.
template <class Follow> struct FollowCode;

/// A number is its own code, and equal codes are equal numbers.
template <> struct FollowCode<std::int32_t> {
    using Code = std::int32_t;
    static constexpr bool kExact = true;
    static Code of(std::int32_t follow) { return follow; }
};

/// A text's code is its first four units packed (`packUnits`): codes are in the texts' order,
/// but texts with equal codes may still differ, so those are compared in full.
template <> struct FollowCode<std::u16string_view> {
    using Code = std::uint64_t;
    static constexpr bool kExact = false;
    static Code of(std::u16string_view follow) {
        return packUnits(follow.data(), follow.size(), 0);
    }
};

} // namespace RunSearchDetail

/// An ordered table of two-part keys with a binary search that waits little on memory.
///
/// The table stays in key order, so the entries whose keys share their first part (a source id,
/// or an event id) form a run. The search finds the run first, among the distinct first parts
/// only, which lie in a small search tree laid out as the search walks it (the root, then its
/// two children, and so on: the next levels are fetched while the current one is compared), each
/// with its first units or its number inline. It then finds the entry among the run's second
/// parts, kept as numbers in table order beside the entries: a run is a few cache lines, asked
/// for all at once. A text as second part is compared by its first four units, and in full only
/// where those agree. Keys are unique, so the entry found is the one with the asked key, as in
/// any search of the table.
template <class Key> class RunSearch {
public:
    using Table = MappingTable<Key>;
    using Entry = typename Table::Entry;
    /// The key as the search is asked: its texts are views, read during the call only.
    using Stored = typename Table::Stored;

    /// The search over the empty table.
    RunSearch() = default;
    /// The search over `table`, which it keeps.
    explicit RunSearch(Table table) : table_(std::move(table)) { build(); }

    /// The entry whose key equals `key`, or null.
    const Entry* find(const Stored& key) const {
        const std::size_t leads = slots_.size() - 1;
        std::size_t at = 1;
        while (at <= leads) {
            prefetchBelow(at);
            const Slot& slot = slots_[at];
            const int order = slot.compare(
                key.first, [this, &slot]() -> const Lead& { return leadOf(slot.run); });
            if (order == 0)
                return findInRun(slot.run, key.second);
            at = 2 * at + (order > 0 ? 1 : 0);
        }
        return nullptr;
    }

    /// Number of entries.
    std::size_t size() const { return table_.size(); }
    /// The table searched.
    const Table& table() const { return table_; }

private:
    using Lead = std::remove_cv_t<decltype(Stored::first)>;
    using Follow = std::remove_cv_t<decltype(Stored::second)>;
    using Slot = RunSearchDetail::LeadSlot<Lead>;
    using Codes = RunSearchDetail::FollowCode<Follow>;
    using Code = typename Codes::Code;
    static constexpr std::size_t kSlotsPerLine = sizeof(Slot) >= 64 ? 1 : 64 / sizeof(Slot);

    const Entry& entry(std::size_t at) const {
        return table_.begin()[static_cast<std::ptrdiff_t>(at)];
    }
    const Lead& leadOf(std::uint32_t run) const { return entry(runStarts_[run]).key.first; }

    // Asks for the slots a few levels down: the four grandchildren of a slot that fills a cache
    // line, or the line of descendants that holds eight small ones.
    void prefetchBelow(std::size_t at) const {
        if constexpr (kSlotsPerLine == 1) {
            const std::size_t first = 4 * at;
            for (std::size_t k = first; k < first + 4 && k < slots_.size(); ++k)
                SortDetail::prefetch(&slots_[k]);
        } else {
            const std::size_t first = kSlotsPerLine * at;
            if (first < slots_.size())
                SortDetail::prefetch(&slots_[first]);
        }
    }

    const Entry* findInRun(std::uint32_t run, const Follow& follow) const {
        const std::size_t begin = runStarts_[run];
        const std::size_t count = runStarts_[run + 1] - begin;
        const Code* codes = codes_.data() + begin;
        if (count <= kRunLines * 64 / sizeof(Code))
            RunSearchDetail::prefetchRange(codes, count * sizeof(Code));
        const Code asked = Codes::of(follow);
        const Code* at = RunSearchDetail::lowerBound(codes, count, asked);
        if constexpr (Codes::kExact) {
            if (at == codes + count || *at != asked)
                return nullptr;
            return &entry(begin + static_cast<std::size_t>(at - codes));
        } else {
            // The entries whose codes equal the asked one, in the order of their texts.
            std::size_t low = static_cast<std::size_t>(at - codes);
            std::size_t high = low;
            while (high < count && codes[high] == asked)
                ++high;
            while (low < high) {
                const std::size_t middle = low + (high - low) / 2;
                const Follow& text = entry(begin + middle).key.second;
                const int order =
                    compareCodeUnits(text.data(), text.size(), follow.data(), follow.size());
                if (order == 0)
                    return &entry(begin + middle);
                if (order < 0)
                    low = middle + 1;
                else
                    high = middle;
            }
            return nullptr;
        }
    }

    static bool sameLead(const Lead& a, const Lead& b) {
        if constexpr (std::is_same_v<Lead, std::int32_t>)
            return a == b;
        else
            return a.size() == b.size() &&
                   compareCodeUnits(a.data(), a.size(), b.data(), b.size()) == 0;
    }

    // Gives the slots of the subtree at `at` the runs from `next` on, in order, and answers the
    // run after them.
    std::uint32_t placeRuns(std::size_t at, std::uint32_t next) {
        if (at >= slots_.size())
            return next;
        next = placeRuns(2 * at, next);
        slots_[at] = Slot::of(leadOf(next), next);
        return placeRuns(2 * at + 1, next + 1);
    }

    // One pass over the table in key order, whose texts lie all over its store (in file order),
    // so each is asked for some entries ahead.
    void build() {
        const std::size_t count = table_.size();
        constexpr std::size_t kAhead = 16;
        codes_.resize(count);
        runStarts_.clear();
        for (std::size_t k = 0; k < count; ++k) {
            if (k + kAhead < count) {
                const Stored& ahead = entry(k + kAhead).key;
                if constexpr (!std::is_same_v<Lead, std::int32_t>)
                    SortDetail::prefetch(ahead.first.data());
                if constexpr (!Codes::kExact)
                    SortDetail::prefetch(ahead.second.data());
            }
            const Stored& key = entry(k).key;
            if (k == 0 || !sameLead(entry(k - 1).key.first, key.first))
                runStarts_.push_back(static_cast<std::uint32_t>(k));
            codes_[k] = Codes::of(key.second);
        }
        const std::size_t runs = runStarts_.size();
        runStarts_.push_back(static_cast<std::uint32_t>(count));
        slots_.assign(runs + 1, Slot{});
        placeRuns(1, 0);
    }

    /// A run of at most this many cache lines of codes is asked for whole before it is searched.
    static constexpr std::size_t kRunLines = 8;

    Table table_;
    /// The runs' first parts, the root at position 1 and the children of k at 2k and 2k + 1.
    std::vector<Slot> slots_ = std::vector<Slot>(1);
    /// Where each run begins in the table, and the table's size after the last.
    std::vector<std::uint32_t> runStarts_;
    /// The entries' second parts, coded, in table order.
    std::vector<Code> codes_;
};

} // namespace Norvik::Mapping
