#pragma once

#include "norvik/collector/WideText.h"

#include <cstddef>
#include <string>

namespace Norvik::Mapping {

/// The three mapping files of a model, in the order the composite creates its leaves.
enum class MappingKind { Product, Event, Eec };

constexpr MappingKind kAllMappingKinds[] = {MappingKind::Product, MappingKind::Event,
                                            MappingKind::Eec};

/// What one kind of mapping file is: its name beside the model, the elements and attributes its
/// reader takes, and the question its table answers. The readers, the leaves, the checker and the
/// generators of test and benchmark files all take these facts from here.
struct MappingFormat {
    MappingKind kind;
    /// Appended to the model's base name: "_products.xml".
    std::u16string suffix;
    /// The root element's usual name: "product_evidence". The readers take any root.
    std::u16string rootName;
    /// The root's children that are entries: "answer".
    std::u16string entryName;
    /// The key's attributes, in the order of the key's fields: "source_id", then "event_id".
    std::u16string keyAttributes[2];
    std::size_t keyCount;
    /// The answer number's attribute: "state".
    std::u16string stateAttribute;
    /// The id of the question the table answers, as the leaf answers it: "WHAT_PRODUCT".
    WideString questionId;
};

/// The facts of `kind`; library constants, valid until the library is unloaded.
const MappingFormat& mappingFormat(MappingKind kind);

} // namespace Norvik::Mapping
