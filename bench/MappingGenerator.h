#pragma once

// Mapping files as a catalogue export would write them, for the benchmark: seeded, so every run
// measures the same bytes.

#include "mapping/MappingFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Bench {

/// One `answer` element as written: the text attribute (product class, source id or extended
/// error code), the event id (unused for products) and the state.
struct MappingRecord {
    std::string text;
    std::int32_t eventId = 0;
    std::int32_t state = 0;
};

/// `count` records of `kind` in file order. About 2% repeat an earlier key with another state
/// (the file's first one wins) and about 1% repeat an earlier text in another case (a key of
/// its own).
std::vector<MappingRecord> generateRecords(Norvik::Mapping::MappingKind kind, std::size_t count,
                                           std::uint64_t seed);

/// The file's bytes: XML declaration, a generator comment, the root element and one indented
/// `answer` element per line; text attributes escaped.
std::string renderMappingFile(Norvik::Mapping::MappingKind kind,
                              const std::vector<MappingRecord>& records);

/// The file name suffix of `kind` in UTF-8: "_products.xml", "_events.xml" or "_eecs.xml".
std::string mappingSuffix(Norvik::Mapping::MappingKind kind);

/// "product", "event" or "eec".
const char* mappingName(Norvik::Mapping::MappingKind kind);

} // namespace Bench
