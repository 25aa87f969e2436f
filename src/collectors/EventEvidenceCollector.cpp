/*
 * Gives the event question its place in the collector tree: calls go to `question_`, which keeps
 * the parameter values and reads the event mapping file once, and the leaf reports no children.
 */
#include "collectors/EventEvidenceCollector.h"

#include "common/StringFunctions.h"

namespace {

constexpr Norvik::WideChar kName[] = NORVIK_WIDE("EventEvidenceCollector");

} // namespace

EventEvidenceCollector::EventEvidenceCollector() = default;
EventEvidenceCollector::~EventEvidenceCollector() = default;

Norvik::StringRef EventEvidenceCollector::getId() {
    return question_.id();
}

Norvik::StringRef EventEvidenceCollector::getName() {
    return Norvik::Text::literalRef(kName);
}

bool EventEvidenceCollector::providesEvidence() {
    return question_.providesEvidence();
}

std::int32_t EventEvidenceCollector::getStateCount() {
    return question_.stateCount();
}

// Reads no file itself: before `providesEvidence` or `getStateCount` has been called, the rule
// runs on an empty table, whatever values have been set.
std::int32_t EventEvidenceCollector::getState() {
    return question_.state();
}

std::int32_t EventEvidenceCollector::getChildCount() {
    return 0;
}

Norvik::EvidenceCollector* EventEvidenceCollector::getChild(std::int32_t /*index*/) {
    return this;
}

bool EventEvidenceCollector::setParameter(const Norvik::StringRef& name,
                                          const Norvik::StringRef& value) {
    return question_.setParameter(name, value);
}

bool EventEvidenceCollector::takeParameter(const Norvik::StringRef& name,
                                           const Norvik::StringRef& value) {
    return question_.take(name, value);
}
