#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace Norvik::Mapping {

/// Compares the `aLength` code units at `a` with the `bLength` at `b`, each taken as an unsigned
/// 16-bit number: the first difference decides, and a prefix comes first. Answers a negative
/// number, zero or a positive number.
inline int compareCodeUnits(const char16_t* a, std::size_t aLength, const char16_t* b,
                            std::size_t bLength) {
    const std::size_t common = std::min(aLength, bLength);
    std::size_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Four units at a time: event look-ups, whose keys share long prefixes, take half the time
    // of std::u16string_view::compare's unit by unit. In a little-endian load the lowest
    // differing bit lies in the first differing unit.
    for (; i + 4 <= common; i += 4) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(x ^ y)) / 16;
            return a[at] < b[at] ? -1 : 1;
        }
    }
#endif
    for (; i < common; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    if (aLength == bLength)
        return 0;
    return aLength < bLength ? -1 : 1;
}

/// A signed number as an unsigned one of the same order.
constexpr std::uint32_t orderedBits(std::int32_t value) {
    return static_cast<std::uint32_t>(value) ^ 0x80000000u;
}

/// The four code units of `length` at `text` from `at` on, packed into one number whose integer
/// order is their sequence order, the first unit highest; zeros stand for units past the end.
inline std::uint64_t packUnits(const char16_t* text, std::size_t length, std::size_t at) {
    if (at + 4 <= length) {
        const char16_t* p = text + at;
        return std::uint64_t{p[0]} << 48 | std::uint64_t{p[1]} << 32 | std::uint64_t{p[2]} << 16 |
               std::uint64_t{p[3]};
    }
    std::uint64_t packed = 0;
    for (std::size_t k = at; k < at + 4; ++k)
        packed = packed << 16 | (k < length ? text[k] : 0u);
    return packed;
}

/// A key seen as one sequence of code units whose order is the key order: `headLength` (0 or 2)
/// units of a leading number, high half first, then the text. Keys with equal sequences are
/// ordered by `tail`, a trailing number.
struct KeyUnits {
    const char16_t* text;
    std::size_t textLength;
    std::uint32_t head;
    std::uint32_t headLength;
    std::uint32_t tail;

    /// The four units from `at`, packed as `packUnits` packs them.
    std::uint64_t chunk(std::size_t at) const {
        if (at >= headLength)
            return packUnits(text, textLength, at - headLength);
        // The head's last units, then the text's first.
        const std::size_t headUnits = headLength - at;
        const std::uint64_t headPart =
            std::uint64_t{head} & ((std::uint64_t{1} << 16 * headUnits) - 1);
        return headPart << 16 * (4 - headUnits) | packUnits(text, textLength, 0) >> 16 * headUnits;
    }
};

/// The order of one kind of mapping key: `compare` answers negative, zero or positive, and
/// `units` the key's `KeyUnits`, whose `headLength` is `kHeadLength` and whose `tail` is 0 unless
/// `kHasTail`. A key whose texts are views (as a table keeps them) and a key that owns its texts
/// (as a caller asks with) have the same order, and either can be given to either's `compare`.
template <class Key> struct KeyOrder;

/// Product class: the text alone.
template <> struct KeyOrder<std::u16string_view> {
    static constexpr std::uint32_t kHeadLength = 0;
    static constexpr bool kHasTail = false;
    static int compare(std::u16string_view a, std::u16string_view b) {
        return compareCodeUnits(a.data(), a.size(), b.data(), b.size());
    }
    static KeyUnits units(std::u16string_view key) { return {key.data(), key.size(), 0, 0, 0}; }
};

/// (source id, event id): the text, then the number.
template <> struct KeyOrder<std::pair<std::u16string_view, std::int32_t>> {
    using View = std::pair<std::u16string_view, std::int32_t>;
    static constexpr std::uint32_t kHeadLength = 0;
    static constexpr bool kHasTail = true;
    static int compare(const View& a, const View& b) {
        const int text =
            compareCodeUnits(a.first.data(), a.first.size(), b.first.data(), b.first.size());
        if (text != 0 || a.second == b.second)
            return text;
        return a.second < b.second ? -1 : 1;
    }
    static KeyUnits units(const View& key) {
        return {key.first.data(), key.first.size(), 0, 0, orderedBits(key.second)};
    }
};

/// (event id, extended error code): the number, then the text.
template <> struct KeyOrder<std::pair<std::int32_t, std::u16string_view>> {
    using View = std::pair<std::int32_t, std::u16string_view>;
    static constexpr std::uint32_t kHeadLength = 2;
    static constexpr bool kHasTail = false;
    static int compare(const View& a, const View& b) {
        if (a.first != b.first)
            return a.first < b.first ? -1 : 1;
        return compareCodeUnits(a.second.data(), a.second.size(), b.second.data(), b.second.size());
    }
    static KeyUnits units(const View& key) {
        return {key.second.data(), key.second.size(), orderedBits(key.first), kHeadLength, 0};
    }
};

template <> struct KeyOrder<std::u16string> : KeyOrder<std::u16string_view> {};
template <>
struct KeyOrder<std::pair<std::u16string, std::int32_t>>
    : KeyOrder<std::pair<std::u16string_view, std::int32_t>> {};
template <>
struct KeyOrder<std::pair<std::int32_t, std::u16string>>
    : KeyOrder<std::pair<std::int32_t, std::u16string_view>> {};

/// How a table keeps a key of type `Key`: `type`, the same key with views for its texts, and
/// `store(key, texts)`, which copies the texts into `texts` and answers the kept key.
template <class Key> struct StoredKey;

template <> struct StoredKey<std::u16string> {
    using type = std::u16string_view;
    template <class Texts> static type store(std::u16string_view key, Texts& texts) {
        return texts.add(key);
    }
};

template <> struct StoredKey<std::pair<std::u16string, std::int32_t>> {
    using type = std::pair<std::u16string_view, std::int32_t>;
    template <class Texts> static type store(const type& key, Texts& texts) {
        return {texts.add(key.first), key.second};
    }
};

template <> struct StoredKey<std::pair<std::int32_t, std::u16string>> {
    using type = std::pair<std::int32_t, std::u16string_view>;
    template <class Texts> static type store(const type& key, Texts& texts) {
        return {key.first, texts.add(key.second)};
    }
};

} // namespace Norvik::Mapping
