#include "MappingRules.h"

#include "common/StringFunctions.h"

#include <initializer_list>
#include <utility>

using Norvik::Mapping::MappingKind;

namespace Tshost::Check {

const AttributeRule* MappingRules::find(std::u16string_view name) const {
    for (std::size_t i = 0; i < attributeCount; ++i) {
        if (attributes[i].name == name)
            return &attributes[i];
    }
    return nullptr;
}

namespace {

// The names come from the mapping layer's own facts, so the checker looks for exactly what the
// plug-in reads; what they mean to a user is the checker's own.
MappingRules makeRules(MappingKind kind, std::string_view none, std::string_view fileName,
                       std::initializer_list<std::pair<AttributeRole, std::string_view>> keys) {
    const Norvik::Mapping::MappingFormat& format = Norvik::Mapping::mappingFormat(kind);
    MappingRules rules{kind,
                       format.suffix,
                       format.rootName,
                       Norvik::Text::toUtf8(Norvik::Text::fromWide(format.questionId)),
                       none,
                       fileName,
                       {},
                       0};
    for (const auto& [role, parameter] : keys) {
        const std::size_t at = rules.attributeCount++;
        rules.attributes[at] = {format.keyAttributes[at], role, parameter};
    }
    rules.attributes[rules.attributeCount++] = {format.stateAttribute, AttributeRole::State, ""};
    return rules;
}

} // namespace

const MappingRules& rulesOf(MappingKind kind) {
    static const MappingRules product =
        makeRules(MappingKind::Product, "no product class", "product mapping file",
                  {{AttributeRole::TextKey, "ProductClass"}});
    static const MappingRules event =
        makeRules(MappingKind::Event, "no event", "event mapping file",
                  {{AttributeRole::TextKey, "SourceId"}, {AttributeRole::NumberKey, "EventId"}});
    static const MappingRules eec =
        makeRules(MappingKind::Eec, "no extended error code", "extended-error-code mapping file",
                  {{AttributeRole::NumberKey, "EventId"}, {AttributeRole::TextKey, "EventData"}});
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
