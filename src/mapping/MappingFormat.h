#pragma once

#include "norvik/collector/WideText.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Norvik::Mapping {

/// The three mapping files of a model, in the order the composite creates its leaves.
enum class MappingKind { Product, Event, Eec };

constexpr MappingKind kAllMappingKinds[] = {MappingKind::Product, MappingKind::Event,
                                            MappingKind::Eec};

/// One field of an entry's key: the attribute it is read from, and the host parameter whose
/// value the leaf takes and looks up against it.
struct KeyField {
    /// "source_id".
    std::u16string attribute;
    /// "SourceId": the name the leaf takes the field's value under.
    std::u16string_view parameter;
    /// Read as a number, as the leaves read EventId; otherwise taken as written.
    bool number;
    /// The leaf keeps only the code that `cutEecOf` cuts out of the parameter's value (the text
    /// between "EC=" and the next comma of EventData), not the value itself.
    bool cutsCode;
};

/// What one kind of mapping file is: its name beside the model, the elements and attributes its
/// reader takes, the parameters its leaf takes and matches them against, the question its table
/// answers and the warning for an answer 0. The readers, the leaves, the checker and the
/// generators of test and benchmark files all take these facts from here.
struct MappingFormat {
    MappingKind kind;
    /// Appended to the model's base name: "_products.xml".
    std::u16string suffix;
    /// The root element's usual name: "product_evidence". The readers take any root.
    std::u16string rootName;
    /// The root's children that are entries: "answer".
    std::u16string entryName;
    /// The key's fields, in the order of the key: source_id, then event_id.
    KeyField keys[2];
    std::size_t keyCount;
    /// The answer number's attribute: "state".
    std::u16string stateAttribute;
    /// The id of the question the table answers, as the leaf answers it: "WHAT_PRODUCT".
    WideString questionId;
    /// The leaf's level-2 warning for each answer-0 entry its answer rule meets (0 is the answer
    /// for "none").
    std::u16string answerZeroWarning;
};

/// The facts of `kind`; library constants, valid until the library is unloaded.
const MappingFormat& mappingFormat(MappingKind kind);

} // namespace Norvik::Mapping
