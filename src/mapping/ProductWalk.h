#pragma once

#include "mapping/AnswerVisitor.h"
#include "mapping/ProductMap.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Norvik::Mapping {

/// The product table with what its walk tests first, kept beside the entries in table order.
///
/// The walk goes through the table in its order and stops at the first entry whose class equals
/// the asked one ignoring ASCII case. Classes equal but for case have the same length and the
/// same folded code units, so the walk scans a dense array of a few of those facts (four bytes an
/// entry instead of a 32-byte entry) and reads a class's text only where they all agree. The
/// answer-0 entries' positions are kept too, so that the walk tells how many of them it passed
/// without looking at the entries' answers.
class ProductWalk {
public:
    /// What one walk found.
    struct Result {
        /// The answer of the first entry whose class matches; 0 when none does.
        std::int32_t state;
        /// The answer-0 entries before the match and the match itself when its answer is 0;
        /// every answer-0 entry of the table when nothing matches.
        std::size_t answerZeroPassed;
    };

    /// Told the positions a walk passes, for a tool that explains an answer; the leaf walks
    /// without one.
    using Visitor = AnswerVisitor<ProductMap::Entry>;

    /// The walk over the empty table.
    ProductWalk() = default;
    /// The walk over `table`, which it keeps.
    explicit ProductWalk(ProductMap table);

    /// Walks the table for `productClass`.
    Result walk(std::u16string_view productClass) const;
    /// The same walk, telling `visitor` what it passed and where it stopped.
    Result walk(std::u16string_view productClass, Visitor& visitor) const;

    /// The table walked, in its order.
    const ProductMap& table() const { return table_; }

    /// Number of entries.
    std::size_t size() const { return table_.size(); }

    /// The first facts the walk tests of a class, eight bits each from the high byte down: its
    /// length (255 for any longer one), then the low bytes of its first, middle and last code
    /// units folded as `equalsNoCase` folds them; 0 for the empty class. Classes equal ignoring
    /// case have equal tags.
    static std::uint32_t tagOf(std::u16string_view text);

private:
    /// The position of the first entry whose class matches `productClass`, or size().
    std::size_t firstMatch(std::u16string_view productClass) const;
    /// What the walk answers when it stops at `match` (size() for no match).
    Result resultAt(std::size_t match) const;

    ProductMap table_;
    std::vector<std::uint32_t> tags_;         ///< tagOf each entry's class, in table order
    std::vector<std::uint32_t> answerZeroAt_; ///< positions of the answer-0 entries, ascending
};

} // namespace Norvik::Mapping
