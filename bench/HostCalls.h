#pragma once

// The benchmark talks to the plug-in as a host does: UTF-16 texts handed over as StringRefs.

#include <string>

namespace Norvik {
class EvidenceCollector;
}

namespace Bench {

/// The UTF-16 form of UTF-8 `text`; throws when it is not valid UTF-8.
std::u16string utf16(const std::string& text);

/// Gives `collector` one parameter; answers whether it took it.
bool setParameter(Norvik::EvidenceCollector& collector, const std::u16string& name,
                  const std::u16string& value);

} // namespace Bench
