/*
 * Swaps the host's log sink on construction and puts the previous one back on destruction.
 */
#include "ScopedLogSink.h"

#include <utility>

Tshost::ScopedLogSink::ScopedLogSink(Norvik::Host::LogSink sink)
    : previous_(Norvik::Host::setLogSink(std::move(sink))) {}

Tshost::ScopedLogSink::~ScopedLogSink() {
    Norvik::Host::setLogSink(std::move(previous_));
}
