#pragma once

#include "norvik/host/Log.h"

#include <string>

namespace Norvik::Collectors {

/// Hands one finished message to the host log, fetching the log anew for it.
void writeHostLog(Troubleshooter::LogLevel level, const std::u16string& message);

} // namespace Norvik::Collectors
