#pragma once

// The three mapping files of one generated model, written to a folder and kept in memory too.

#include "MappingGenerator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Bench {

/// The three kinds, in the order of the composite's children.
inline constexpr const auto& kKinds = Norvik::Mapping::kAllMappingKinds;
/// Every generated file and case list starts from it, so that runs measure the same bytes.
constexpr std::uint64_t kSeed = 20240611;

/// The index of `kind`'s leaf in the composite, and of its file in a DataSet.
inline std::size_t leafIndex(Norvik::Mapping::MappingKind kind) {
    return static_cast<std::size_t>(kind);
}

struct DataSet {
    std::size_t size = 0;
    std::string modelNetFile;
    std::array<std::string, 3> files;
    std::array<std::string, 3> bytes;
    std::array<std::vector<MappingRecord>, 3> records;
};

/// The three files of `size` entries in `dir`; the product file of `productSize` when that is
/// not 0.
DataSet makeDataSet(const std::string& dir, std::size_t size, std::size_t productSize = 0);

/// Removes the data set's files.
void removeDataSet(const DataSet& data);

} // namespace Bench
