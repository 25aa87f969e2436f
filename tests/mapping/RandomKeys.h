#pragma once

// Random mapping keys of a given shape, for the tests of the table's sort and of the table.

#include "mapping/EecMap.h"
#include "mapping/EventMap.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace RandomKeys {

// How the keys of one case are drawn. Small alphabets and shared prefixes make a sort compare
// deep into the keys and meet many equal ones; the zero, high and surrogate code units catch a
// sort that treats a unit as signed, as the end of the text or as part of a character.
struct Shape {
    const char* name;
    std::size_t count;
    std::u16string alphabet;
    std::size_t maxLength;
    std::u16string prefix; // put before about half of the texts
    enum Order { Random, Ascending, Descending, AllEqual } order = Random;
    // Every tenth key repeats the text of an earlier one with the case of its letters changed.
    bool caseTwins = false;
};

inline std::u16string drawText(const Shape& shape, std::mt19937& random) {
    std::u16string text;
    if (!shape.prefix.empty() && random() % 2 == 0)
        text = shape.prefix;
    const std::size_t length = random() % (shape.maxLength + 1);
    for (std::size_t i = 0; i < length; ++i)
        text += shape.alphabet[random() % shape.alphabet.size()];
    return text;
}

inline std::int32_t drawNumber(std::mt19937& random) {
    static const std::int32_t kNumbers[] = {INT32_MIN, INT32_MIN + 1, -65536, -1,       0,
                                            1,         65535,         65536,  INT32_MAX};
    switch (random() % 8) {
    case 0:
    case 1:
        return static_cast<std::int32_t>(random() % 5);
    case 2:
        return static_cast<std::int32_t>(random());
    default:
        return kNumbers[random() % (sizeof kNumbers / sizeof kNumbers[0])];
    }
}

inline std::u16string& textOf(std::u16string& key) {
    return key;
}
inline std::u16string& textOf(Norvik::Mapping::EventKey& key) {
    return key.first;
}
inline std::u16string& textOf(Norvik::Mapping::EecKey& key) {
    return key.second;
}

inline std::u16string keyOf(const Shape& shape, std::mt19937& random, std::u16string*) {
    return drawText(shape, random);
}
inline Norvik::Mapping::EventKey keyOf(const Shape& shape, std::mt19937& random,
                                       Norvik::Mapping::EventKey*) {
    std::u16string text = drawText(shape, random);
    return {std::move(text), drawNumber(random)};
}
inline Norvik::Mapping::EecKey keyOf(const Shape& shape, std::mt19937& random,
                                     Norvik::Mapping::EecKey*) {
    const std::int32_t number = drawNumber(random);
    return {number, drawText(shape, random)};
}

inline void changeCase(std::u16string& text) {
    for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
        else if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
}

template <class Key> std::vector<Key> drawKeys(const Shape& shape, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<Key> keys;
    for (std::size_t i = 0; i < shape.count; ++i) {
        keys.push_back(keyOf(shape, random, static_cast<Key*>(nullptr)));
        if (shape.caseTwins && i > 0 && random() % 10 == 0) {
            textOf(keys.back()) = textOf(keys[random() % i]);
            changeCase(textOf(keys.back()));
        }
    }
    if (shape.order == Shape::Ascending)
        std::sort(keys.begin(), keys.end());
    if (shape.order == Shape::Descending)
        std::sort(keys.rbegin(), keys.rend());
    if (shape.order == Shape::AllEqual && !keys.empty())
        std::fill(keys.begin(), keys.end(), keys.front());
    return keys;
}

} // namespace RandomKeys
