#pragma once

// Questions to the product leaf with the answers they must get, for the look-up and walk parts.

#include "MappingGenerator.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Bench {

/// `text` with its ASCII capitals made small, as the product leaf compares classes.
std::string foldAscii(std::string text);

/// The product leaf's question as a map: each class of `records` folded, with the answer of the
/// first of its case forms in table order (ascending UTF-16 code units; of equal classes the first
/// in the file).
std::map<std::string, std::int32_t> foldedProductAnswers(const std::vector<MappingRecord>& records);

/// One question: the class as the host gives it and the answer it must get.
struct ProductQuery {
    std::u16string productClass;
    std::int32_t expected;
};

/// `count` known classes, a quarter of them in small letters, and `count` unknown ones (a known
/// class with " Z" appended, so with the lengths and first letters of the known ones).
void drawProductQueries(const std::vector<MappingRecord>& records,
                        const std::map<std::string, std::int32_t>& answers, std::size_t count,
                        std::uint64_t seed, std::vector<ProductQuery>& hits,
                        std::vector<ProductQuery>& misses);

} // namespace Bench
