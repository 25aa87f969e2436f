#pragma once

// Host-side control of the log that plug-ins write to. Plug-ins never call these.

#include "Log.h"

#include <functional>
#include <string>

namespace Norvik::Host {

/// Receives every message written to the host log, in order, one call per message.
using LogSink = std::function<void(Troubleshooter::LogLevel level, const std::u16string& message)>;

/// Installs `sink` for all later messages and answers the one it replaces; an empty sink
/// restores the default, which writes each message as one UTF-8 line to standard error.
TROUBLESHOOTER_API LogSink setLogSink(LogSink sink);

/// What a level means, as the default sink's line names it: "error" for level 1, "warning" for
/// level 2, "log" for any other.
TROUBLESHOOTER_API const char* logLevelName(Troubleshooter::LogLevel level);

/// The default sink's line for a message, without the line feed: "error: " for level 1,
/// "warning: " for level 2, "log(N): " for any other level N, then the message in UTF-8.
TROUBLESHOOTER_API std::string formatLogLine(Troubleshooter::LogLevel level,
                                             const std::u16string& message);

} // namespace Norvik::Host
