/*
 * Passes a leaf's questions and parameters on to `question_`, which keeps the values and the
 * mapping table, and settles here only the name and the lack of children.
 */
#include "collectors/EecEvidenceCollector.h"

#include "common/StringFunctions.h"

namespace {

constexpr Norvik::WideChar kName[] = NORVIK_WIDE("EecEvidenceCollector");

} // namespace

EecEvidenceCollector::EecEvidenceCollector() = default;
EecEvidenceCollector::~EecEvidenceCollector() = default;

Norvik::StringRef EecEvidenceCollector::getId() {
    return question_.id();
}

Norvik::StringRef EecEvidenceCollector::getName() {
    return Norvik::Text::literalRef(kName);
}

bool EecEvidenceCollector::providesEvidence() {
    return question_.providesEvidence();
}

std::int32_t EecEvidenceCollector::getStateCount() {
    return question_.stateCount();
}

std::int32_t EecEvidenceCollector::getState() {
    return question_.state();
}

std::int32_t EecEvidenceCollector::getChildCount() {
    return 0;
}

// The index is ignored and the leaf itself comes back, so a walk down the tree has to end on the
// child count of 0; waiting for null would loop forever.
Norvik::EvidenceCollector* EecEvidenceCollector::getChild(std::int32_t /*index*/) {
    return this;
}

bool EecEvidenceCollector::setParameter(const Norvik::StringRef& name,
                                        const Norvik::StringRef& value) {
    return question_.setParameter(name, value);
}

bool EecEvidenceCollector::takeParameter(const Norvik::StringRef& name,
                                         const Norvik::StringRef& value) {
    return question_.take(name, value);
}
