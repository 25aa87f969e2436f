#pragma once

#include "norvik/host/LogSink.h"

namespace Tshost::Support {

/// Routes the host log to a sink of the tool's own while it lives, then restores the sink that
/// was there before.
class ScopedLogSink {
public:
    explicit ScopedLogSink(Norvik::Host::LogSink sink);
    ~ScopedLogSink();
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    Norvik::Host::LogSink previous_;
};

} // namespace Tshost::Support
