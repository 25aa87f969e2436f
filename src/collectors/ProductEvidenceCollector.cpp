/*
 * Lets the host ask the product question as a childless leaf, with `question_` holding the values
 * and table behind the answers. Both parameter entries end in the same taking; they differ in what
 * a failed copy does.
 */
#include "collectors/ProductEvidenceCollector.h"

#include "common/StringFunctions.h"

namespace {

// Must stay an array: `literalRef` takes the length from its type, leaving out the terminating
// zero, and the `StringRef` points at this static storage.
constexpr Norvik::WideChar kName[] = NORVIK_WIDE("ProductEvidenceCollector");

} // namespace

ProductEvidenceCollector::ProductEvidenceCollector() = default;
ProductEvidenceCollector::~ProductEvidenceCollector() = default;

Norvik::StringRef ProductEvidenceCollector::getId() {
    return question_.id();
}

Norvik::StringRef ProductEvidenceCollector::getName() {
    return Norvik::Text::literalRef(kName);
}

bool ProductEvidenceCollector::providesEvidence() {
    return question_.providesEvidence();
}

std::int32_t ProductEvidenceCollector::getStateCount() {
    return question_.stateCount();
}

std::int32_t ProductEvidenceCollector::getState() {
    return question_.state();
}

std::int32_t ProductEvidenceCollector::getChildCount() {
    return 0;
}

Norvik::EvidenceCollector* ProductEvidenceCollector::getChild(std::int32_t /*index*/) {
    return this;
}

bool ProductEvidenceCollector::setParameter(const Norvik::StringRef& name,
                                            const Norvik::StringRef& value) {
    return question_.setParameter(name, value);
}

bool ProductEvidenceCollector::takeParameter(const Norvik::StringRef& name,
                                             const Norvik::StringRef& value) {
    return question_.take(name, value);
}
