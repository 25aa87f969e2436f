#include "MappingRules.h"

#include "mapping/MappingNames.h"

namespace Tshost::Check {

const AttributeRule* MappingRules::find(std::u16string_view name) const {
    for (std::size_t i = 0; i < attributeCount; ++i) {
        if (attributes[i].name == name)
            return &attributes[i];
    }
    return nullptr;
}

// Element and attribute names come from the readers' own constants, so the checker looks for
// exactly what the plug-in reads.
const MappingRules& rulesOf(MappingKind kind) {
    using Norvik::MappingNames;
    static const MappingRules product{
        MappingKind::Product,
        u"_products.xml",
        MappingNames::productRoot,
        "WHAT_PRODUCT",
        "no product class",
        "product mapping file",
        {{MappingNames::productClass, AttributeRole::TextKey, "ProductClass"},
         {MappingNames::state, AttributeRole::State, ""},
         {}},
        2};
    static const MappingRules event{MappingKind::Event,
                                    u"_events.xml",
                                    MappingNames::eventRoot,
                                    "WHAT_EVENT",
                                    "no event",
                                    "event mapping file",
                                    {{MappingNames::sourceId, AttributeRole::TextKey, "SourceId"},
                                     {MappingNames::eventId, AttributeRole::NumberKey, "EventId"},
                                     {MappingNames::state, AttributeRole::State, ""}},
                                    3};
    static const MappingRules eec{MappingKind::Eec,
                                  u"_eecs.xml",
                                  MappingNames::eecRoot,
                                  "WHAT_EEC",
                                  "no extended error code",
                                  "extended-error-code mapping file",
                                  {{MappingNames::eventId, AttributeRole::NumberKey, "EventId"},
                                   {MappingNames::eec, AttributeRole::TextKey, "EventData"},
                                   {MappingNames::state, AttributeRole::State, ""}},
                                  3};
    switch (kind) {
    case MappingKind::Product:
        return product;
    case MappingKind::Event:
        return event;
    case MappingKind::Eec:
        break;
    }
    return eec;
}

} // namespace Tshost::Check
