#pragma once

#include "mapping/MappingTable.h"
#include "mapping/RunSearch.h"
#include "xml/XmlDocument.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Norvik::Mapping {

/// (event id, extended error code): ordered by the event id, then by the code's UTF-16 code units.
using EecKey = std::pair<std::int32_t, std::u16string>;
/// Extended-error-code key to answer number.
using EecMap = MappingTable<EecKey>;
/// The table as its leaf searches it.
using EecSearch = RunSearch<EecKey>;

/// Reads the extended-error-code mapping file at `fileName`: the `event_id`, `eec` and `state`
/// attributes of the root's `answer` children. A missing or malformed file gives an empty or
/// partial table, not an exception; as for the product file, only std::bad_alloc and
/// std::length_error can leave it.
EecMap readEecMap(const std::u16string& fileName);

/// The same for a document already parsed, which it takes over (and releases before the
/// table is sorted).
EecMap readEecMap(Xml::XmlDocument document);

} // namespace Norvik::Mapping
