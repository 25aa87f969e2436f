#pragma once

#include "mapping/MappingFormat.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Tshost::Check {

/// The role an attribute of `answer` plays in its file.
enum class AttributeRole {
    TextKey,   ///< product_class, source_id, eec: taken as written
    NumberKey, ///< event_id: read as the collectors read EventId
    State,     ///< state: the answer number
};

/// One attribute that the plug-in reads from an `answer` element.
struct AttributeRule {
    std::u16string_view name;
    AttributeRole role;
    /// The host parameter the attribute is matched against ("ProductClass", "SourceId",
    /// "EventId", "EventData"), empty for state.
    std::string_view parameter;
};

/// What the plug-in expects of one mapping file and what its question means.
struct MappingRules {
    Norvik::Mapping::MappingKind kind;
    std::u16string_view suffix;   ///< "_products.xml"
    std::u16string_view rootName; ///< "product_evidence"
    std::string question;         ///< "WHAT_PRODUCT"
    std::string_view none;        ///< "no product class": what state 0 stands for
    std::string_view fileName;    ///< "product mapping file"
    AttributeRule attributes[3];
    std::size_t attributeCount;

    /// The rule for attribute `name`, or null when the plug-in ignores it.
    const AttributeRule* find(std::u16string_view name) const;
};

/// The rules of `kind`.
const MappingRules& rulesOf(Norvik::Mapping::MappingKind kind);

} // namespace Tshost::Check
