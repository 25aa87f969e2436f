#include "collectors/EventEvidenceCollector.h"

#include "collectors/LeafLog.h"
#include "common/StringFunctions.h"
#include "norvik/plugin/HostParameters.h"

namespace {

constexpr Norvik::WideChar kName[] = NORVIK_WIDE("EventEvidenceCollector");
constexpr std::u16string_view kModelBaseName = Norvik::Parameters::kModelBaseName.utf16();
constexpr std::u16string_view kSourceId = Norvik::Parameters::kSourceId.utf16();
constexpr std::u16string_view kEventId = Norvik::Parameters::kEventId.utf16();
constexpr char16_t kAnswerZeroWarning[] =
    u"Answer 0 is associated with a sourceid/eventid pair, but 0 is reserved for no event!";

} // namespace

EventEvidenceCollector::EventEvidenceCollector() = default;
EventEvidenceCollector::~EventEvidenceCollector() = default;

Norvik::StringRef EventEvidenceCollector::getId() {
    return Norvik::Text::toStringRef(
        Norvik::Mapping::mappingFormat(Norvik::Mapping::MappingKind::Event).questionId);
}

Norvik::StringRef EventEvidenceCollector::getName() {
    return Norvik::Text::literalRef(kName);
}

bool EventEvidenceCollector::providesEvidence() {
    table.load(modelBaseName);
    return true;
}

std::int32_t EventEvidenceCollector::getStateCount() {
    return static_cast<std::int32_t>(table.load(modelBaseName).size()) + 1;
}

std::int32_t EventEvidenceCollector::getState() {
    const Norvik::Mapping::EventKey key{sourceId, Norvik::Text::toInteger(eventId)};
    const auto* entry = table.get().find(key);
    if (entry == nullptr)
        return 0;
    if (entry->value == 0)
        Norvik::Collectors::warnAnswerZero(kAnswerZeroWarning);
    return entry->value;
}

std::int32_t EventEvidenceCollector::getChildCount() {
    return 0;
}

Norvik::EvidenceCollector* EventEvidenceCollector::getChild(std::int32_t /*index*/) {
    return this;
}

bool EventEvidenceCollector::setParameter(const Norvik::StringRef& name,
                                          const Norvik::StringRef& value) {
    const std::u16string key = Norvik::Text::toText(name);
    if (key == kModelBaseName) {
        modelBaseName = Norvik::Text::toText(value);
        return true;
    }
    if (key == kSourceId) {
        sourceId = Norvik::Text::toText(value);
        return true;
    }
    if (key == kEventId) {
        eventId = Norvik::Text::toText(value);
        return true;
    }
    return false;
}
