#include "HostCalls.h"

#include "common/StringFunctions.h"
#include "norvik/collector/EvidenceCollector.h"

namespace Bench {

bool setParameter(Norvik::EvidenceCollector& collector, std::u16string_view name,
                  const std::u16string& value) {
    // The benchmark builds where the boundary's text is char16_t (as toStringRef below needs).
    const Norvik::StringRef nameRef{name.data(), static_cast<std::int32_t>(name.size())};
    return collector.setParameter(nameRef, Norvik::Text::toStringRef(value));
}

} // namespace Bench
