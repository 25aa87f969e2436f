#include "collectors/ProductEventEvidenceCollector.h"

#include "collectors/AnswerOrFailure.h"
#include "collectors/EecEvidenceCollector.h"
#include "collectors/EventEvidenceCollector.h"
#include "collectors/ProductEvidenceCollector.h"
#include "common/StringFunctions.h"
#include "mapping/ModelFiles.h"
#include "norvik/plugin/HostParameters.h"

namespace {

constexpr Norvik::WideChar kName[] = NORVIK_WIDE("ProductEventEvidenceCollector");
constexpr Norvik::WideStringView kModelNetFile = Norvik::Parameters::kModelNetFile.wide();

// Built on first use; a function-local static is safe when two composites are used from two
// threads at once.
const Norvik::WideString& modelBaseNameParameter() {
    static const Norvik::WideString name(Norvik::Parameters::kModelBaseName.wide());
    return name;
}

} // namespace

ProductEventEvidenceCollector::ProductEventEvidenceCollector() {
    // ptr_vector deletes a pointer it could not take, and the destructor of `children` the ones
    // it took, so a failure here leaks nothing.
    children.push_back(new ProductEvidenceCollector());
    children.push_back(new EventEvidenceCollector());
    children.push_back(new EecEvidenceCollector());
}

ProductEventEvidenceCollector::~ProductEventEvidenceCollector() = default;

Norvik::StringRef ProductEventEvidenceCollector::getId() {
    return Norvik::Text::literalRef(kName);
}

Norvik::StringRef ProductEventEvidenceCollector::getName() {
    return Norvik::Text::literalRef(kName);
}

bool ProductEventEvidenceCollector::providesEvidence() {
    return false;
}

std::int32_t ProductEventEvidenceCollector::getStateCount() {
    return 0;
}

std::int32_t ProductEventEvidenceCollector::getState() {
    return 0;
}

std::int32_t ProductEventEvidenceCollector::getChildCount() {
    return static_cast<std::int32_t>(children.size());
}

Norvik::EvidenceCollector* ProductEventEvidenceCollector::getChild(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= children.size())
        return nullptr;
    return &children[static_cast<std::size_t>(index)];
}

bool ProductEventEvidenceCollector::setParameter(const Norvik::StringRef& name,
                                                 const Norvik::StringRef& value) {
    return Norvik::Collectors::answerOrFailure(false, [&] {
        // The name is only compared, so it is compared where the host holds it.
        if (Norvik::Text::viewOf(name) != kModelNetFile)
            return handToLeaves(name, value);
        const Norvik::WideString baseName =
            Norvik::Text::toWide(Norvik::Mapping::modelBaseNameOf(Norvik::Text::toText(value)));
        handToLeaves(Norvik::Text::toStringRef(modelBaseNameParameter()),
                     Norvik::Text::toStringRef(baseName));
        return true;
    });
}

// The leaves' own taking, not their setParameter: a leaf that cannot keep the value throws, and
// the composite then answers false, also when another leaf took it. The constructor fixes which
// leaf stands at which index.
bool ProductEventEvidenceCollector::handToLeaves(const Norvik::StringRef& name,
                                                 const Norvik::StringRef& value) {
    bool taken = static_cast<ProductEvidenceCollector&>(children[0]).takeParameter(name, value);
    taken = static_cast<EventEvidenceCollector&>(children[1]).takeParameter(name, value) || taken;
    taken = static_cast<EecEvidenceCollector&>(children[2]).takeParameter(name, value) || taken;
    return taken;
}
