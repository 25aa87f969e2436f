#pragma once

#include "norvik/collector/EvidenceCollector.h"

#include <string>

namespace TestSupport {

/// Gives `collector` the parameter `name` = `value` (UTF-8) and answers what it answered.
bool setParameter(Norvik::EvidenceCollector& collector, const std::string& name,
                  const std::string& value);

/// The UTF-8 form of a `StringRef` answered by a collector.
std::string text(const Norvik::StringRef& ref);

} // namespace TestSupport
