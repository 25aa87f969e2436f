#pragma once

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

/// The exact rule: the entry whose key equals `key`, code unit by code unit and number by number;
/// an answer-0 entry found is the one met.
template <class Key>
FoundAnswer exactAnswer(const RunSearch<Key>& search, const typename RunSearch<Key>::Stored& key) {
    const std::int32_t* answer = search.findAnswer(key);
    if (answer == nullptr)
        return {0, 0};
    return {*answer, *answer == 0 ? std::size_t{1} : std::size_t{0}};
}

} // namespace Norvik::Mapping
