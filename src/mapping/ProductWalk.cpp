#include "mapping/ProductWalk.h"

#include "common/StringFunctions.h"
#include "mapping/TagScan.h"

#include <algorithm>
#include <utility>

namespace Norvik::Mapping {

ProductWalk::ProductWalk(ProductMap table) : table_(std::move(table)) {
    tags_.reserve(table_.size());
    std::uint32_t position = 0;
    for (const ProductMap::Entry& entry : table_) {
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

ProductWalk::Result ProductWalk::walk(std::u16string_view productClass, Visitor* visitor) const {
    const std::uint32_t tag = tagOf(productClass);
    const std::size_t count = tags_.size();
    const auto entries = table_.begin();
    std::size_t at = findTag(tags_.data(), count, 0, tag);
    Result result{0, answerZeroAt_.size()};
    for (; at < count; at = findTag(tags_.data(), count, at + 1, tag)) {
        const ProductMap::Entry& entry = entries[static_cast<std::ptrdiff_t>(at)];
        if (Text::equalsNoCase(productClass, entry.key)) {
            const auto passed = std::upper_bound(answerZeroAt_.begin(), answerZeroAt_.end(),
                                                 static_cast<std::uint32_t>(at));
            result = {entry.value, static_cast<std::size_t>(passed - answerZeroAt_.begin())};
            break;
        }
    }
    // The positions passed follow from the match alone, so the loop above stays as the leaf
    // needs it and a visitor is told afterwards.
    if (visitor != nullptr)
        tell(*visitor, at, result);
    return result;
}

void ProductWalk::tell(Visitor& visitor, std::size_t match, const Result& result) const {
    const auto entries = table_.begin();
    for (std::size_t i = 0; i < result.answerZeroPassed; ++i)
        visitor.passedAnswerZero(entries[static_cast<std::ptrdiff_t>(answerZeroAt_[i])],
                                 answerZeroAt_[i]);
    if (match < tags_.size())
        visitor.matched(entries[static_cast<std::ptrdiff_t>(match)], match);
}

} // namespace Norvik::Mapping
