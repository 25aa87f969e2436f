#include "HostCalls.h"

#include "collector/EvidenceCollector.h"
#include "common/StringFunctions.h"

#include <stdexcept>

namespace Bench {

std::u16string utf16(const std::string& text) {
    std::u16string out;
    std::size_t errorOffset = 0;
    if (!Norvik::fromUtf8(text, out, errorOffset))
        throw std::runtime_error("invalid UTF-8: " + text);
    return out;
}

bool setParameter(Norvik::EvidenceCollector& collector, const std::u16string& name,
                  const std::u16string& value) {
    return collector.setParameter(Norvik::toStringRef(name), Norvik::toStringRef(value));
}

} // namespace Bench
