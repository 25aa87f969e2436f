#include "HostCalls.h"

#include "common/StringFunctions.h"
#include "norvik/collector/EvidenceCollector.h"

namespace Bench {

bool setParameter(Norvik::EvidenceCollector& collector, const std::u16string& name,
                  const std::u16string& value) {
    return collector.setParameter(Norvik::Text::toStringRef(name),
                                  Norvik::Text::toStringRef(value));
}

} // namespace Bench
