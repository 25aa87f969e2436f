#pragma once

// The benchmark talks to the plug-in as a host does: UTF-16 texts handed over as StringRefs.

#include <string>
#include <string_view>

namespace Norvik {
class EvidenceCollector;
}

namespace Bench {

/// Gives `collector` one parameter; answers whether it took it.
bool setParameter(Norvik::EvidenceCollector& collector, std::u16string_view name,
                  const std::u16string& value);

} // namespace Bench
