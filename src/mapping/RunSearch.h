#pragma once

#include "common/Prefetch.h"
#include "mapping/MappingTable.h"
#include "mapping/sort/KeyOrder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Norvik::Mapping {
namespace RunSearchDetail {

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

/// The first of the `count` codes from `codes` that is above `asked`, in the same way.
template <class Code> const Code* upperBound(const Code* codes, std::size_t count, Code asked) {
    const Code* base = codes;
    while (count > 1) {
        const std::size_t half = count / 2;
        base = asked < base[half] ? base : base + half;
        count -= half;
    }
    return base + (asked < *base ? 0 : 1);
}

/// The first part of a key as its run's entry in the search tree holds it.
template <class Lead> struct LeadSlot;

/// A number: its order bits, the run's number beside them; eight slots share a cache line.
template <> struct LeadSlot<std::int32_t> {
    std::uint32_t bits;
    std::uint32_t run;

    static LeadSlot of(std::int32_t lead, std::uint32_t run, std::vector<char16_t>& /*rest*/) {
        return {orderedBits(lead), run};
    }
    /// The order of `asked` against the slot's lead; `rest` holds what the text slots keep
    /// outside their line, which a number never needs.
    int compare(std::int32_t asked, const char16_t* /*rest*/) const {
        const std::uint32_t a = orderedBits(asked);
        return a == bits ? 0 : (a < bits ? -1 : 1);
    }
};

/// A text: its first units inline, so that one cache line decides a probe; only a text longer
/// than those units, asked with the same ones, reads the rest, which lies with the other runs'
/// rests in one small array.
template <> struct alignas(64) LeadSlot<std::u16string_view> {
    static constexpr std::size_t kInline = 26;
    char16_t units[kInline];
    std::uint32_t length;
    std::uint32_t run;
    /// Where the units past the inline ones begin in the rests.
    std::uint32_t restAt;

    static LeadSlot of(std::u16string_view lead, std::uint32_t run, std::vector<char16_t>& rest) {
        LeadSlot slot{};
        slot.length = static_cast<std::uint32_t>(lead.size());
        slot.run = run;
        std::copy_n(lead.data(), std::min(lead.size(), kInline), slot.units);
        slot.restAt = static_cast<std::uint32_t>(rest.size());
        if (lead.size() > kInline)
            rest.insert(rest.end(), lead.begin() + kInline, lead.end());
        return slot;
    }
    int compare(std::u16string_view asked, const char16_t* rest) const {
        const std::size_t askedInline = std::min(asked.size(), kInline);
        const std::size_t slotInline = std::min<std::size_t>(length, kInline);
        const int order = compareCodeUnits(asked.data(), askedInline, units, slotInline);
        // Where both go on past the inline units and agree on them, the rest decides.
        if (order != 0 || askedInline < kInline || slotInline < kInline)
            return order;
        return compareCodeUnits(asked.data() + kInline, asked.size() - kInline, rest + restAt,
                                length - kInline);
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

/// A text's code is its first eleven units (zeros past its end) and its length, or 12 for any
/// longer text: codes are in the texts' order, equal codes of length 11 or less are equal texts,
/// and only longer texts with equal codes are compared in full. Eleven units hold the codes that
/// catalogues use (`0x4F01A2B3`, `E713-55`) whole.
template <> struct FollowCode<std::u16string_view> {
    struct Code {
        std::uint64_t high;   ///< units 0 to 3
        std::uint64_t middle; ///< units 4 to 7
        std::uint64_t low;    ///< units 8 to 10, then the length field

        bool operator<(const Code& other) const {
            if (high != other.high)
                return high < other.high;
            return middle != other.middle ? middle < other.middle : low < other.low;
        }
        bool operator==(const Code& other) const {
            return high == other.high && middle == other.middle && low == other.low;
        }
        bool operator!=(const Code& other) const { return !(*this == other); }
    };
    static constexpr std::size_t kUnits = 11;
    static constexpr bool kExact = false;

    static Code of(std::u16string_view follow) {
        const char16_t* text = follow.data();
        const std::size_t length = follow.size();
        return {packUnits(text, length, 0), packUnits(text, length, 4),
                (packUnits(text, length, 8) & ~std::uint64_t{0xFFFF}) |
                    std::min(length, kUnits + 1)};
    }
    /// Whether texts with this code are told apart by it alone.
    static bool decides(const Code& code) { return (code.low & 0xFFFF) <= kUnits; }
};

} // namespace RunSearchDetail

/// An ordered table of two-part keys with a binary search that waits little on memory.
///
/// The table stays in key order, so the entries whose keys share their first part (a source id,
/// or an event id) form a run. The search finds the run first, among the distinct first parts
/// only, which lie in a small search tree laid out as the search walks it (the root, then its
/// two children, and so on: the next levels are fetched while the current one is compared), each
/// with its first units or its number inline. It then finds the entry among the run's second
/// parts, kept as numbers in table order beside the entries' answers: a run is a few cache lines,
/// asked for all at once. A text as second part is compared by its first units and its length,
/// and in full only where a longer text agrees on them. Keys are unique, so the entry found is
/// the one with the asked key, as in any search of the table.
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
        const std::size_t at = position(key);
        return at == kNone ? nullptr : &entry(at);
    }

    /// The answer of the entry whose key equals `key`, or null; it lies beside the codes the
    /// search has just read, so a leaf that needs the answer only does not wait for the entry.
    const std::int32_t* findAnswer(const Stored& key) const {
        const std::size_t at = position(key);
        return at == kNone ? nullptr : &answers_[at];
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
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    /// A run of at most this many cache lines of codes is asked for whole before it is searched.
    static constexpr std::size_t kRunLines = 16;

    const Entry& entry(std::size_t at) const {
        return table_.begin()[static_cast<std::ptrdiff_t>(at)];
    }

    // The table position of the entry whose key equals `key`, or kNone.
    std::size_t position(const Stored& key) const {
        const std::size_t leads = slots_.size() - 1;
        std::size_t at = 1;
        while (at <= leads) {
            prefetchBelow(at);
            const Slot& slot = slots_[at];
            const int order = slot.compare(key.first, rests_.data());
            if (order == 0)
                return positionInRun(slot.run, key.second);
            at = 2 * at + (order > 0 ? 1 : 0);
        }
        return kNone;
    }

    // Asks for the slots a few levels down: the four grandchildren of a slot that fills a cache
    // line, or the line of descendants that holds eight small ones.
    void prefetchBelow(std::size_t at) const {
        if constexpr (kSlotsPerLine == 1) {
            const std::size_t first = 4 * at;
            for (std::size_t k = first; k < first + 4 && k < slots_.size(); ++k)
                Memory::prefetch(&slots_[k]);
        } else {
            const std::size_t first = kSlotsPerLine * at;
            if (first < slots_.size())
                Memory::prefetch(&slots_[first]);
        }
    }

    std::size_t positionInRun(std::uint32_t run, const Follow& follow) const {
        const std::size_t begin = runStarts_[run];
        const std::size_t count = runStarts_[run + 1] - begin;
        const Code* codes = codes_.data() + begin;
        // A small run is asked for whole; a larger one at the points its search's first three
        // steps may read.
        if (count <= kRunLines * 64 / sizeof(Code)) {
            Memory::prefetchRange(codes, count * sizeof(Code));
            Memory::prefetchRange(answers_.data() + begin, count * sizeof(std::int32_t));
        } else {
            for (std::size_t eighth = 1; eighth < 8; ++eighth)
                Memory::prefetch(codes + count * eighth / 8);
        }
        const Code asked = Codes::of(follow);
        std::size_t low =
            static_cast<std::size_t>(RunSearchDetail::lowerBound(codes, count, asked) - codes);
        if (low == count || codes[low] != asked)
            return kNone;
        if constexpr (Codes::kExact) {
            return begin + low;
        } else {
            if (Codes::decides(asked))
                return begin + low;
            // Longer texts whose codes equal the asked one, in the order of their texts.
            const Code* const ties = RunSearchDetail::upperBound(codes + low, count - low, asked);
            std::size_t high = static_cast<std::size_t>(ties - codes);
            while (low < high) {
                const std::size_t middle = low + (high - low) / 2;
                const Follow& text = entry(begin + middle).key.second;
                const int order =
                    compareCodeUnits(text.data(), text.size(), follow.data(), follow.size());
                if (order == 0)
                    return begin + middle;
                if (order < 0)
                    low = middle + 1;
                else
                    high = middle;
            }
            return kNone;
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
        slots_[at] = Slot::of(entry(runStarts_[next]).key.first, next, rests_);
        return placeRuns(2 * at + 1, next + 1);
    }

    // One pass over the table in key order, whose texts lie all over its store (in file order),
    // so each is asked for some entries ahead.
    void build() {
        const std::size_t count = table_.size();
        constexpr std::size_t kAhead = 16;
        codes_.resize(count);
        answers_.resize(count);
        runStarts_.clear();
        for (std::size_t k = 0; k < count; ++k) {
            if (k + kAhead < count) {
                const Stored& ahead = entry(k + kAhead).key;
                if constexpr (!std::is_same_v<Lead, std::int32_t>)
                    Memory::prefetch(ahead.first.data());
                if constexpr (!Codes::kExact)
                    Memory::prefetch(ahead.second.data());
            }
            const Entry& at = entry(k);
            if (k == 0 || !sameLead(entry(k - 1).key.first, at.key.first))
                runStarts_.push_back(static_cast<std::uint32_t>(k));
            codes_[k] = Codes::of(at.key.second);
            answers_[k] = at.value;
        }
        const std::size_t runs = runStarts_.size();
        runStarts_.push_back(static_cast<std::uint32_t>(count));
        slots_.assign(runs + 1, Slot{});
        placeRuns(1, 0);
    }

    Table table_;
    /// The runs' first parts, the root at position 1 and the children of k at 2k and 2k + 1.
    std::vector<Slot> slots_ = std::vector<Slot>(1);
    /// The units of long first parts past those their slots hold.
    std::vector<char16_t> rests_;
    /// Where each run begins in the table, and the table's size after the last.
    std::vector<std::uint32_t> runStarts_;
    /// The entries' second parts, coded, and their answers, in table order.
    std::vector<Code> codes_;
    std::vector<std::int32_t> answers_;
};

} // namespace Norvik::Mapping
