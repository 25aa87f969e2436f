#pragma once

#include "support/ChildProcess.h"

#include <optional>

namespace Tshost::Support {

/// The fault that the start about to be made is to fail with, when failStartsForTesting asked
/// for one, counted off; nothing otherwise. Each platform's runChild says it in its system's
/// error.
std::optional<StartFault> takeInjectedFault();

} // namespace Tshost::Support
