#include "collectors/ProductEvidenceCollector.h"

#include "collectors/LeafLog.h"
#include "common/StringFunctions.h"
#include "norvik/plugin/HostParameters.h"

namespace {

constexpr Norvik::WideChar kName[] = NORVIK_WIDE("ProductEvidenceCollector");
constexpr std::u16string_view kModelBaseName = Norvik::Parameters::kModelBaseName.utf16();
constexpr std::u16string_view kProductClass = Norvik::Parameters::kProductClass.utf16();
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
    const Norvik::Mapping::ProductWalk::Result found = table.get().walk(productClass);
    for (std::size_t i = 0; i < found.answerZeroPassed; ++i)
        Norvik::Collectors::warnAnswerZero(kAnswerZeroWarning);
    return found.state;
}

std::int32_t ProductEvidenceCollector::getChildCount() {
    return 0;
}

Norvik::EvidenceCollector* ProductEvidenceCollector::getChild(std::int32_t /*index*/) {
    return this;
}

bool ProductEvidenceCollector::setParameter(const Norvik::StringRef& name,
                                            const Norvik::StringRef& value) {
    const std::u16string key = Norvik::Text::toText(name);
    if (key == kModelBaseName) {
        modelBaseName = Norvik::Text::toText(value);
        return true;
    }
    if (key == kProductClass) {
        productClass = Norvik::Text::toText(value);
        return true;
    }
    return false;
}
