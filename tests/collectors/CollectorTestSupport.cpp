#include "CollectorTestSupport.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"

namespace TestSupport {

bool setParameter(Norvik::EvidenceCollector& collector, const std::string& name,
                  const std::string& value) {
    const Norvik::WideString wideName = Norvik::toWide(u16(name));
    const Norvik::WideString wideValue = Norvik::toWide(u16(value));
    return collector.setParameter(Norvik::toStringRef(wideName), Norvik::toStringRef(wideValue));
}

std::string text(const Norvik::StringRef& ref) {
    return u8(Norvik::toText(ref));
}

} // namespace TestSupport
