#include "norvik/host/Log.h"

#include "common/FileDescriptor.h"
#include "common/StringFunctions.h"
#include "norvik/host/LogSink.h"
#include "norvik/host/Singleton.h"

#include <mutex>
#include <utility>

namespace Norvik::Host {
namespace {

// The log's state lives here rather than in `Log`, whose declaration the plug-in shares and which
// has no fields.
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

} // namespace

const char* logLevelName(Troubleshooter::LogLevel level) {
    if (level == Troubleshooter::LevelError)
        return "error";
    if (level == Troubleshooter::LevelWarning)
        return "warning";
    return "log";
}

std::string formatLogLine(Troubleshooter::LogLevel level, const std::u16string& message) {
    std::string prefix = logLevelName(level);
    if (level != Troubleshooter::LevelError && level != Troubleshooter::LevelWarning)
        prefix += "(" + std::to_string(static_cast<int>(level)) + ")";
    return prefix + ": " + Norvik::Text::toUtf8(message);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(logMutex());
    return std::exchange(currentSink(), std::move(sink));
}

} // namespace Norvik::Host

namespace Troubleshooter {

void Log::_log(LogLevel level, const Norvik::WideString& wideMessage) {
    const std::u16string message = Norvik::Text::fromWide(wideMessage);
    std::lock_guard<std::mutex> lock(Norvik::Host::logMutex());
    if (Norvik::Host::currentSink()) {
        Norvik::Host::currentSink()(level, message);
        return;
    }
    // Straight to the descriptor: standard error's stdio stream may be in any orientation.
    Norvik::Descriptor::writeAll(Norvik::Descriptor::kStandardError,
                                 Norvik::Host::formatLogLine(level, message) + "\n");
}

template <class T> T& Singleton<T>::getSingleton() {
    static T instance;
    return instance;
}

template class Singleton<Log>;

} // namespace Troubleshooter
