#pragma once

// The benchmark's clock and the two summaries it takes of repeated timings.

#include <chrono>
#include <vector>

namespace Bench {

using Clock = std::chrono::steady_clock;

/// Seconds from `start` to now.
double secondsSince(Clock::time_point start);

/// The median of `values`; 0 for none.
double median(std::vector<double> values);

/// The smallest of `values`; 0 for none.
double minimum(const std::vector<double>& values);

} // namespace Bench
