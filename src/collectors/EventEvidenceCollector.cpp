#include "collectors/EventEvidenceCollector.h"

#include "collectors/AnswerOrFailure.h"
#include "collectors/LeafLog.h"
#include "common/StringFunctions.h"
#include "norvik/plugin/HostParameters.h"

namespace {

constexpr Norvik::WideChar kName[] = NORVIK_WIDE("EventEvidenceCollector");
constexpr Norvik::WideStringView kModelBaseName = Norvik::Parameters::kModelBaseName.wide();
constexpr Norvik::WideStringView kSourceId = Norvik::Parameters::kSourceId.wide();
constexpr Norvik::WideStringView kEventId = Norvik::Parameters::kEventId.wide();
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
    return Norvik::Collectors::answerOrFailure(std::int32_t{0}, [&] {
        // The key's text is a view of `sourceId`: the search only reads it.
        const Norvik::Mapping::EventSearch::Stored key{sourceId, Norvik::Text::toInteger(eventId)};
        const std::int32_t* answer = table.get().findAnswer(key);
        if (answer == nullptr)
            return 0;
        if (*answer == 0)
            Norvik::Collectors::warnAnswerZero(kAnswerZeroWarning);
        return *answer;
    });
}

std::int32_t EventEvidenceCollector::getChildCount() {
    return 0;
}

Norvik::EvidenceCollector* EventEvidenceCollector::getChild(std::int32_t /*index*/) {
    return this;
}

bool EventEvidenceCollector::setParameter(const Norvik::StringRef& name,
                                          const Norvik::StringRef& value) {
    return Norvik::Collectors::answerOrFailure(false, [&] { return takeParameter(name, value); });
}

bool EventEvidenceCollector::takeParameter(const Norvik::StringRef& name,
                                           const Norvik::StringRef& value) {
    // The name is only compared, so it is compared where the host holds it; a value taken is
    // copied into the leaf's own text.
    const Norvik::WideStringView key = Norvik::Text::viewOf(name);
    if (key == kModelBaseName) {
        Norvik::Text::assignText(modelBaseName, value);
        return true;
    }
    if (key == kSourceId) {
        Norvik::Text::assignText(sourceId, value);
        return true;
    }
    if (key == kEventId) {
        Norvik::Text::assignText(eventId, value);
        return true;
    }
    return false;
}
