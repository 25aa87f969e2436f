#include "collectors/EventEvidenceCollector.h"

#include "collectors/LeafLog.h"
#include "common/StringFunctions.h"
#include "mapping/ModelFiles.h"

namespace {

constexpr Norvik::WideChar kName[] = NORVIK_WIDE("EventEvidenceCollector");
constexpr std::u16string_view kModelBaseName = u"ModelBaseName";
constexpr std::u16string_view kSourceId = u"SourceId";
constexpr std::u16string_view kEventId = u"EventId";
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
    if (!loaded)
        loadMapping();
    return true;
}

std::int32_t EventEvidenceCollector::getStateCount() {
    if (!loaded)
        loadMapping();
    return static_cast<std::int32_t>(table.size()) + 1;
}

std::int32_t EventEvidenceCollector::getState() {
    const Norvik::Mapping::EventKey key{sourceId, Norvik::Text::toInteger(eventId)};
    const auto* entry = table.find(key);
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

void EventEvidenceCollector::loadMapping() {
    loaded = true;
    const std::u16string fileName =
        Norvik::Mapping::mappingFileName(modelBaseName, Norvik::Mapping::MappingKind::Event);
    Norvik::Collectors::loadMappingLogged(fileName,
                                          [&] { table = Norvik::Mapping::readEventMap(fileName); });
}
