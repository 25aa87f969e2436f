#include "mapping/ProductWalk.h"

#include "common/Prefetch.h"
#include "common/StringFunctions.h"
#include "mapping/TagScan.h"

#include <algorithm>
#include <utility>

namespace Norvik::Mapping {

ProductWalk::ProductWalk(ProductMap table) : table_(std::move(table)) {
    tags_.reserve(table_.size());
    std::uint32_t position = 0;
    const auto entries = table_.begin();
    constexpr std::size_t kAhead = 16;
    for (const ProductMap::Entry& entry : table_) {
        // The texts lie in file order, all over the table's store; a tag reads both ends of one.
        if (position + kAhead < table_.size()) {
            const std::u16string_view ahead =
                entries[static_cast<std::ptrdiff_t>(position + kAhead)].key;
            Memory::prefetch(ahead.data());
            Memory::prefetch(ahead.data() + ahead.size() / 2);
            Memory::prefetch(ahead.data() + ahead.size());
        }
        tags_.push_back(tagOf(entry.key));
        if (entry.value == 0)
            answerZeroAt_.push_back(position);
        ++position;
    }
}

// Classes of one family and tier share their first unit and many of them their length; the
// middle and last units (a model code, its variant) tell most of those apart.
std::uint32_t ProductWalk::tagOf(std::u16string_view text) {
    if (text.empty())
        return 0;
    const auto length = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), 0xFF));
    auto low = [](char16_t c) { return static_cast<std::uint32_t>(Text::asciiLower(c) & 0xFF); };
    return length << 24 | low(text[0]) << 16 | low(text[text.size() / 2]) << 8 |
           low(text[text.size() - 1]);
}

// One loop for both walks, inlined into each: the leaf's walk compiles to the plain loop.
inline std::size_t ProductWalk::firstMatch(std::u16string_view productClass) const {
    const std::uint32_t tag = tagOf(productClass);
    const std::size_t count = tags_.size();
    const auto entries = table_.begin();
    for (std::size_t at = findTag(tags_.data(), count, 0, tag); at < count;
         at = findTag(tags_.data(), count, at + 1, tag)) {
        if (Text::equalsNoCase(productClass, entries[static_cast<std::ptrdiff_t>(at)].key))
            return at;
    }
    return count;
}

inline ProductWalk::Result ProductWalk::resultAt(std::size_t match) const {
    if (match == tags_.size())
        return {0, answerZeroAt_.size()};
    const auto passed = std::upper_bound(answerZeroAt_.begin(), answerZeroAt_.end(),
                                         static_cast<std::uint32_t>(match));
    return {table_.begin()[static_cast<std::ptrdiff_t>(match)].value,
            static_cast<std::size_t>(passed - answerZeroAt_.begin())};
}

ProductWalk::Result ProductWalk::walk(std::u16string_view productClass) const {
    return resultAt(firstMatch(productClass));
}

ProductWalk::Result ProductWalk::walk(std::u16string_view productClass, Visitor& visitor) const {
    const std::size_t match = firstMatch(productClass);
    const Result result = resultAt(match);
    // The answer-0 entries passed are those before the match, and the match itself when its
    // answer is 0: the walk met them in this order.
    const auto entries = table_.begin();
    for (std::size_t i = 0; i < result.answerZeroPassed; ++i)
        visitor.passedAnswerZero(entries[static_cast<std::ptrdiff_t>(answerZeroAt_[i])],
                                 answerZeroAt_[i]);
    if (match < tags_.size())
        visitor.matched(entries[static_cast<std::ptrdiff_t>(match)], match);
    return result;
}

} // namespace Norvik::Mapping
