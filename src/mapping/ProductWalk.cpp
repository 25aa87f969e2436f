#include "mapping/ProductWalk.h"

#include "common/StringFunctions.h"
#include "mapping/TagScan.h"
#include "mapping/sort/FirstWinsSort.h"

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
            SortDetail::prefetch(ahead.data());
            SortDetail::prefetch(ahead.data() + ahead.size() / 2);
            SortDetail::prefetch(ahead.data() + ahead.size());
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

ProductWalk::Result ProductWalk::walk(std::u16string_view productClass) const {
    const std::uint32_t tag = tagOf(productClass);
    const std::size_t count = tags_.size();
    const auto entries = table_.begin();
    for (std::size_t at = findTag(tags_.data(), count, 0, tag); at < count;
         at = findTag(tags_.data(), count, at + 1, tag)) {
        const ProductMap::Entry& entry = entries[static_cast<std::ptrdiff_t>(at)];
        if (Text::equalsNoCase(productClass, entry.key)) {
            const auto passed = std::upper_bound(answerZeroAt_.begin(), answerZeroAt_.end(),
                                                 static_cast<std::uint32_t>(at));
            return {entry.value, static_cast<std::size_t>(passed - answerZeroAt_.begin())};
        }
    }
    return {0, answerZeroAt_.size()};
}

} // namespace Norvik::Mapping
