#pragma once

#include "host/LogSink.h"

namespace Tshost {

/// Routes the host log to a sink of the tool's own while it lives, then restores the sink that
/// was there before.
class ScopedLogSink {
public:
    explicit ScopedLogSink(Tshost::LogSink sink);
    ~ScopedLogSink();
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    Tshost::LogSink previous_;
};

} // namespace Tshost
