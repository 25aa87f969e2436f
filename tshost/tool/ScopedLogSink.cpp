#include "ScopedLogSink.h"

#include <utility>

Tshost::ScopedLogSink::ScopedLogSink(Troubleshooter::LogSink sink)
    : previous_(Troubleshooter::setLogSink(std::move(sink))) {}

Tshost::ScopedLogSink::~ScopedLogSink() {
    Troubleshooter::setLogSink(std::move(previous_));
}
