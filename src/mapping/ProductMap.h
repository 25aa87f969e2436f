#pragma once

#include "mapping/MappingTable.h"

#include <string>

namespace Norvik::Mapping {

/// Product class (ordered by UTF-16 code units, case-sensitively) to answer number.
using ProductMap = MappingTable<std::u16string>;

/// Reads the product mapping file at `fileName`: the `product_class` and `state` attributes of
/// the root's `answer` children. A missing or malformed file gives an empty or partial table;
/// only exhausted memory throws.
ProductMap readProductMap(const std::u16string& fileName);

} // namespace Norvik::Mapping
