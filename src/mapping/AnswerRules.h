#pragma once

#include "mapping/AnswerVisitor.h"
#include "mapping/ProductWalk.h"
#include "mapping/RunSearch.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Norvik::Mapping {

/// What a kind's answer rule found for one question.
struct FoundAnswer {
    /// The answer of the entry that matched; 0 when none did.
    std::int32_t state;
    /// The answer-0 entries the rule met on its way, the match included: each is one warning.
    std::size_t answerZeroMet;
};

/// The product rule: the walk in table order that stops at the first class equal to
/// `productClass` ignoring ASCII case, meeting every answer-0 entry it passes.
inline FoundAnswer walkedAnswer(const ProductWalk& walk, std::u16string_view productClass) {
    const ProductWalk::Result found = walk.walk(productClass);
    return {found.state, found.answerZeroPassed};
}

/// The same walk, telling `visitor` each answer-0 entry it passes and the class it stops at.
inline FoundAnswer walkedAnswer(const ProductWalk& walk, std::u16string_view productClass,
                                ProductWalk::Visitor& visitor) {
    const ProductWalk::Result found = walk.walk(productClass, visitor);
    return {found.state, found.answerZeroPassed};
}

namespace AnswerRulesDetail {

/// What the exact rule answers when it finds an entry of answer `answer`: an answer 0 found is the
/// one it meets.
inline FoundAnswer foundExactly(std::int32_t answer) {
    return {answer, answer == 0 ? std::size_t{1} : std::size_t{0}};
}

} // namespace AnswerRulesDetail

/// The exact rule: the entry whose key equals `key`, code unit by code unit and number by number;
/// an answer-0 entry found is the one met.
template <class Key>
FoundAnswer exactAnswer(const RunSearch<Key>& search, const typename RunSearch<Key>::Stored& key) {
    const std::int32_t* answer = search.findAnswer(key);
    if (answer == nullptr)
        return {0, 0};
    return AnswerRulesDetail::foundExactly(*answer);
}

/// The same search, telling `visitor` the entry it finds: it passes no other on its way.
template <class Key>
FoundAnswer exactAnswer(const RunSearch<Key>& search, const typename RunSearch<Key>::Stored& key,
                        AnswerVisitor<typename RunSearch<Key>::Entry>& visitor) {
    const typename RunSearch<Key>::Entry* entry = search.find(key);
    if (entry == nullptr)
        return {0, 0};
    visitor.matched(*entry, static_cast<std::size_t>(entry - &*search.table().begin()));
    return AnswerRulesDetail::foundExactly(entry->value);
}

} // namespace Norvik::Mapping
