#pragma once

#include "mapping/MappingFormat.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Tshost::Check {

/// The role an attribute of `answer` plays in its file.
enum class AttributeRole {
    TextKey,   ///< product_class, source_id: taken as written
    CodeKey,   ///< eec: taken as written, and matched against the code cut out of EventData
    NumberKey, ///< event_id: read as the collectors read EventId
    State,     ///< state: the answer number
};

/// One attribute that the plug-in reads from an `answer` element.
struct AttributeRule {
    std::u16string_view name;
    AttributeRole role;
    /// The host parameter the attribute is matched against ("ProductClass", "SourceId",
    /// "EventId", "EventData"), empty for state.
    std::u16string_view parameter;
    /// What the checker's messages call a key attribute: "source id", "code"; empty for state.
    std::string_view term;
};

/// What the plug-in expects of one mapping file, what its question means, and how the checker
/// words what it finds in it: one row per kind, the only place the checker tells them apart.
struct MappingRules {
    Norvik::Mapping::MappingKind kind;
    std::u16string_view suffix;   ///< "_products.xml"
    std::u16string_view rootName; ///< "product_evidence"
    std::string question;         ///< "WHAT_PRODUCT"
    std::string_view none;        ///< "no product class": what state 0 stands for
    std::string_view fileName;    ///< "product mapping file"
    /// What an answer-0 entry costs in the field: "logs a warning on every lookup that passes
    /// it" (the product walk warns for every one it passes, the exact searches for the one found).
    std::string_view zeroConsequence;
    /// What an entry whose text key is empty is stored under, and what matches it.
    std::string_view emptyTextKey;
    AttributeRule attributes[3];
    std::size_t attributeCount;

    /// The rule for attribute `name`, or null when the plug-in ignores it.
    const AttributeRule* find(std::u16string_view name) const;
};

/// The rules of `kind`.
const MappingRules& rulesOf(Norvik::Mapping::MappingKind kind);

} // namespace Tshost::Check
