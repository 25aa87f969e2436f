#include "ScopedLogSink.h"

#include <utility>

Tshost::ScopedLogSink::ScopedLogSink(Tshost::LogSink sink)
    : previous_(Tshost::setLogSink(std::move(sink))) {}

Tshost::ScopedLogSink::~ScopedLogSink() {
    Tshost::setLogSink(std::move(previous_));
}
