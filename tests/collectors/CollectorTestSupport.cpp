#include "CollectorTestSupport.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"

namespace TestSupport {

bool setParameter(Norvik::EvidenceCollector& collector, const std::string& name,
                  const std::string& value) {
    const std::u16string wideName = Norvik::toUtf16(name);
    const std::u16string wideValue = Norvik::toUtf16(value);
    return collector.setParameter(Norvik::toStringRef(wideName), Norvik::toStringRef(wideValue));
}

std::string text(const Norvik::StringRef& ref) {
    return Norvik::toUtf8(Norvik::toText(ref));
}

} // namespace TestSupport
