#pragma once

#include "mapping/MappingTable.h"
#include "mapping/RunSearch.h"
#include "xml/XmlDocument.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Norvik::Mapping {

/// (source id, event id): ordered by the source id's UTF-16 code units, then by the event id.
using EventKey = std::pair<std::u16string, std::int32_t>;
/// Event key to answer number.
using EventMap = MappingTable<EventKey>;
/// The table as its leaf searches it.
using EventSearch = RunSearch<EventKey>;

/// Reads the event mapping file at `fileName`: the `source_id`, `event_id` and `state`
/// attributes of the root's `answer` children. A missing or malformed file gives an empty or
/// partial table, not an exception; as for the product file, only std::bad_alloc and
/// std::length_error can leave it.
EventMap readEventMap(const std::u16string& fileName);

/// The same for a document already parsed, which it takes over (and releases before the
/// table is sorted).
EventMap readEventMap(Xml::XmlDocument document);

} // namespace Norvik::Mapping
