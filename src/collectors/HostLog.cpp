/*
 * Converts a message to the boundary's character type, which is wchar_t on Windows, and passes it
 * to the host's log.
 */
#include "collectors/HostLog.h"

#include "common/StringFunctions.h"
#include "norvik/host/Singleton.h"

void Norvik::Collectors::writeHostLog(Troubleshooter::LogLevel level,
                                      const std::u16string& message) {
    Troubleshooter::Singleton<Troubleshooter::Log>::getSingleton()._log(level,
                                                                        Text::toWide(message));
}
