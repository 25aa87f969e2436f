/*
 * Swaps the sink on construction and back on destruction, so nested instances must end in reverse
 * order.
 */
#include "ScopedLogSink.h"

#include <utility>

Tshost::Support::ScopedLogSink::ScopedLogSink(Norvik::Host::LogSink sink)
    : previous_(Norvik::Host::setLogSink(std::move(sink))) {}

Tshost::Support::ScopedLogSink::~ScopedLogSink() {
    Norvik::Host::setLogSink(std::move(previous_));
}
