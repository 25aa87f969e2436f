#include "collectors/ProductEvidenceCollector.h"

#include "collectors/AnswerOrFailure.h"
#include "collectors/LeafLog.h"
#include "common/StringFunctions.h"
#include "norvik/plugin/HostParameters.h"

namespace {

constexpr Norvik::WideChar kName[] = NORVIK_WIDE("ProductEvidenceCollector");
constexpr Norvik::WideStringView kModelBaseName = Norvik::Parameters::kModelBaseName.wide();
constexpr Norvik::WideStringView kProductClass = Norvik::Parameters::kProductClass.wide();
constexpr char16_t kAnswerZeroWarning[] =
    u"Answer 0 is associated with a productclass, but 0 is reserved for no productclass!";

} // namespace

ProductEvidenceCollector::ProductEvidenceCollector() = default;
ProductEvidenceCollector::~ProductEvidenceCollector() = default;

Norvik::StringRef ProductEvidenceCollector::getId() {
    return Norvik::Text::toStringRef(
        Norvik::Mapping::mappingFormat(Norvik::Mapping::MappingKind::Product).questionId);
}

Norvik::StringRef ProductEvidenceCollector::getName() {
    return Norvik::Text::literalRef(kName);
}

bool ProductEvidenceCollector::providesEvidence() {
    table.load(modelBaseName);
    return true;
}

std::int32_t ProductEvidenceCollector::getStateCount() {
    return static_cast<std::int32_t>(table.load(modelBaseName).size()) + 1;
}

// A linear walk ignoring case: of two classes that differ only in case the first in table order
// wins, and every answer-0 entry passed on the way is reported, on every call.
std::int32_t ProductEvidenceCollector::getState() {
    return Norvik::Collectors::answerOrFailure(std::int32_t{0}, [&] {
        const Norvik::Mapping::ProductWalk::Result found = table.get().walk(productClass);
        for (std::size_t i = 0; i < found.answerZeroPassed; ++i)
            Norvik::Collectors::warnAnswerZero(kAnswerZeroWarning);
        return found.state;
    });
}

std::int32_t ProductEvidenceCollector::getChildCount() {
    return 0;
}

Norvik::EvidenceCollector* ProductEvidenceCollector::getChild(std::int32_t /*index*/) {
    return this;
}

bool ProductEvidenceCollector::setParameter(const Norvik::StringRef& name,
                                            const Norvik::StringRef& value) {
    return Norvik::Collectors::answerOrFailure(false, [&] { return takeParameter(name, value); });
}

bool ProductEvidenceCollector::takeParameter(const Norvik::StringRef& name,
                                             const Norvik::StringRef& value) {
    // The name is only compared, so it is compared where the host holds it; a value taken is
    // copied into the leaf's own text.
    const Norvik::WideStringView key = Norvik::Text::viewOf(name);
    if (key == kModelBaseName) {
        Norvik::Text::assignText(modelBaseName, value);
        return true;
    }
    if (key == kProductClass) {
        Norvik::Text::assignText(productClass, value);
        return true;
    }
    return false;
}
