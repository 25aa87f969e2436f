#pragma once

// Finding one 32-bit tag in a dense array, for the product walk: vector compares where the
// processor has them (SSE2, which every x86-64 processor has), and a scalar twin that gives the
// same answers everywhere else and stands beside it for the tests.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define NORVIK_TAG_SCAN_SSE2 1
#include <emmintrin.h>
#endif

namespace Norvik::Mapping {

/// The first position from `at` on whose tag is `tag`, or `count`: one at a time.
inline std::size_t findTagScalar(const std::uint32_t* tags, std::size_t count, std::size_t at,
                                 std::uint32_t tag) {
    for (; at < count; ++at) {
        if (tags[at] == tag)
            return at;
    }
    return count;
}

/// The same answer as `findTagScalar`. Sixteen tags (a cache line) are tested at a time, with
/// no branch but one per block; a block that holds the tag is looked through one by one.
/// Compilers do not reliably vectorise a search that stops early (GCC 12 at -O3 unrolls a
/// fixed block into scalar compares instead), hence the explicit form.
inline std::size_t findTag(const std::uint32_t* tags, std::size_t count, std::size_t at,
                           std::uint32_t tag) {
#if defined(NORVIK_TAG_SCAN_SSE2)
    constexpr std::size_t kBlock = 16;
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(tag));
    for (; at + kBlock <= count; at += kBlock) {
        // The casts are what the intrinsics take: unaligned loads of four tags each.
        const auto* block = reinterpret_cast<const __m128i*>(tags + at);
        const __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128(block), wanted);
        const __m128i b = _mm_cmpeq_epi32(_mm_loadu_si128(block + 1), wanted);
        const __m128i c = _mm_cmpeq_epi32(_mm_loadu_si128(block + 2), wanted);
        const __m128i d = _mm_cmpeq_epi32(_mm_loadu_si128(block + 3), wanted);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0)
            return findTagScalar(tags, at + kBlock, at, tag);
    }
#endif
    return findTagScalar(tags, count, at, tag);
}

} // namespace Norvik::Mapping
