#include "collectors/EecEvidenceCollector.h"

#include "collectors/LeafLog.h"
#include "common/StringFunctions.h"
#include "mapping/EventDataCode.h"
#include "norvik/plugin/HostParameters.h"

namespace {

constexpr Norvik::WideChar kName[] = NORVIK_WIDE("EecEvidenceCollector");
constexpr std::u16string_view kModelBaseName = Norvik::Parameters::kModelBaseName.utf16();
constexpr std::u16string_view kEventId = Norvik::Parameters::kEventId.utf16();
constexpr std::u16string_view kEventData = Norvik::Parameters::kEventData.utf16();
constexpr char16_t kAnswerZeroWarning[] = u"Answer 0 is associated with an eventid/eec pair, but 0 "
                                          u"is reserved for no extended error code!";

} // namespace

EecEvidenceCollector::EecEvidenceCollector() = default;
EecEvidenceCollector::~EecEvidenceCollector() = default;

Norvik::StringRef EecEvidenceCollector::getId() {
    return Norvik::Text::toStringRef(
        Norvik::Mapping::mappingFormat(Norvik::Mapping::MappingKind::Eec).questionId);
}

Norvik::StringRef EecEvidenceCollector::getName() {
    return Norvik::Text::literalRef(kName);
}

bool EecEvidenceCollector::providesEvidence() {
    table.load(modelBaseName);
    return true;
}

std::int32_t EecEvidenceCollector::getStateCount() {
    return static_cast<std::int32_t>(table.load(modelBaseName).size()) + 1;
}

std::int32_t EecEvidenceCollector::getState() {
    const Norvik::Mapping::EecKey key{Norvik::Text::toInteger(eventId), extendedErrorCode};
    const auto* entry = table.get().find(key);
    if (entry == nullptr)
        return 0;
    if (entry->value == 0)
        Norvik::Collectors::warnAnswerZero(kAnswerZeroWarning);
    return entry->value;
}

std::int32_t EecEvidenceCollector::getChildCount() {
    return 0;
}

Norvik::EvidenceCollector* EecEvidenceCollector::getChild(std::int32_t /*index*/) {
    return this;
}

bool EecEvidenceCollector::setParameter(const Norvik::StringRef& name,
                                        const Norvik::StringRef& value) {
    const std::u16string key = Norvik::Text::toText(name);
    if (key == kModelBaseName) {
        modelBaseName = Norvik::Text::toText(value);
        return true;
    }
    if (key == kEventId) {
        eventId = Norvik::Text::toText(value);
        return true;
    }
    if (key == kEventData) {
        extendedErrorCode = Norvik::Mapping::extractEec(Norvik::Text::toText(value));
        return true;
    }
    return false;
}
