#pragma once

// The host's log, as the host's main library exports it. The plug-in only declares it: the
// definitions come from libtshostmain.so at load time (tshostmain.dll on Windows).

#include "../collector/WideText.h"

#include <string>

#if defined(_WIN32) && defined(TROUBLESHOOTER_BUILDING_HOSTMAIN)
#define TROUBLESHOOTER_API __declspec(dllexport)
#elif defined(_WIN32)
#define TROUBLESHOOTER_API __declspec(dllimport)
#else
#define TROUBLESHOOTER_API __attribute__((visibility("default")))
#endif

namespace Troubleshooter {

/// Message levels; the plug-in writes only these two.
enum LogLevel : int {
    LevelError = 1,   ///< reading a mapping file failed
    LevelWarning = 2, ///< a mapping entry uses the reserved answer 0
};

/// The host's single log; reached through `Singleton<Log>::getSingleton()`.
class TROUBLESHOOTER_API Log {
public:
    /// Records one message, kept in order with its level.
    void _log(LogLevel level, const Norvik::WideString& message);
};

} // namespace Troubleshooter
