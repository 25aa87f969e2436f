#pragma once

#include "mapping/MappingTable.h"
#include "xml/XmlDocument.h"

#include <string>

namespace Norvik::Mapping {

/// Product class (ordered by UTF-16 code units, case-sensitively) to answer number.
using ProductMap = MappingTable<std::u16string>;

/// Reads the product mapping file at `fileName`: the `product_class` and `state` attributes of
/// the root's `answer` children. A missing or malformed file gives an empty or partial table,
/// not an exception; what can still leave it is a failure to obtain memory (std::bad_alloc) or a
/// table too large to sort (std::length_error), both caught and logged by the leaf.
ProductMap readProductMap(const std::u16string& fileName);

/// The same for a document already parsed, which it takes over (and releases before the
/// table is sorted).
ProductMap readProductMap(Xml::XmlDocument document);

} // namespace Norvik::Mapping
