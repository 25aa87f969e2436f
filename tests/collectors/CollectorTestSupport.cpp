/*
 * Converts between the UTF-8 strings the tests are written in and the counted wide strings of the
 * collector interface, going through UTF-16 in both directions.
 */
#include "CollectorTestSupport.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"

namespace TestSupport {

bool setParameter(Norvik::EvidenceCollector& collector, const std::string& name,
                  const std::string& value) {
    // Kept in a named local, since the reference made from it must stay valid until the
    // collector's call returns.
    const Norvik::WideString wideName = Norvik::Text::toWide(Norvik::Text::toUtf16(name));
    const Norvik::WideString wideValue = Norvik::Text::toWide(Norvik::Text::toUtf16(value));
    return collector.setParameter(Norvik::Text::toStringRef(wideName),
                                  Norvik::Text::toStringRef(wideValue));
}

std::string text(const Norvik::StringRef& ref) {
    return Norvik::Text::toUtf8(Norvik::Text::toText(ref));
}

} // namespace TestSupport
