/*
 * Supplies the defaults for collectors that override neither method: a description of length 0 and
 * a refusal of every parameter.
 */
#include "norvik/collector/EvidenceCollector.h"

namespace Norvik {

EvidenceCollector::~EvidenceCollector() = default;

StringRef EvidenceCollector::getDescription(std::int32_t /*value*/) {
    // Static, so the returned pointer stays valid after the call.
    static constexpr WideChar kEmpty[] = NORVIK_WIDE("");
    return {kEmpty, 0};
}

bool EvidenceCollector::setParameter(const StringRef& /*name*/, const StringRef& /*value*/) {
    return false;
}

} // namespace Norvik
