#include "collectors/EecEvidenceCollector.h"

#include "collectors/AnswerOrFailure.h"
#include "collectors/LeafLog.h"
#include "common/StringFunctions.h"
#include "mapping/EventDataCode.h"
#include "norvik/plugin/HostParameters.h"

namespace {

constexpr Norvik::WideChar kName[] = NORVIK_WIDE("EecEvidenceCollector");
constexpr Norvik::WideStringView kModelBaseName = Norvik::Parameters::kModelBaseName.wide();
constexpr Norvik::WideStringView kEventId = Norvik::Parameters::kEventId.wide();
constexpr Norvik::WideStringView kEventData = Norvik::Parameters::kEventData.wide();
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
    return Norvik::Collectors::answerOrFailure(std::int32_t{0}, [&] {
        // The key's text is a view of `extendedErrorCode`: the search only reads it.
        const Norvik::Mapping::EecSearch::Stored key{Norvik::Text::toInteger(eventId),
                                                     extendedErrorCode};
        const std::int32_t* answer = table.get().findAnswer(key);
        if (answer == nullptr)
            return 0;
        if (*answer == 0)
            Norvik::Collectors::warnAnswerZero(kAnswerZeroWarning);
        return *answer;
    });
}

std::int32_t EecEvidenceCollector::getChildCount() {
    return 0;
}

Norvik::EvidenceCollector* EecEvidenceCollector::getChild(std::int32_t /*index*/) {
    return this;
}

bool EecEvidenceCollector::setParameter(const Norvik::StringRef& name,
                                        const Norvik::StringRef& value) {
    return Norvik::Collectors::answerOrFailure(false, [&] { return takeParameter(name, value); });
}

bool EecEvidenceCollector::takeParameter(const Norvik::StringRef& name,
                                         const Norvik::StringRef& value) {
    // The name is only compared, so it is compared where the host holds it; a value taken is
    // copied into the leaf's own text, and of `EventData` only the code is copied.
    const Norvik::WideStringView key = Norvik::Text::viewOf(name);
    if (key == kModelBaseName) {
        Norvik::Text::assignText(modelBaseName, value);
        return true;
    }
    if (key == kEventId) {
        Norvik::Text::assignText(eventId, value);
        return true;
    }
    if (key == kEventData) {
        const Norvik::WideStringView code =
            Norvik::Mapping::cutEecOf(Norvik::Text::viewOf(value)).code;
        extendedErrorCode.assign(code.begin(), code.end());
        return true;
    }
    return false;
}
