#pragma once

// The benchmark's clock and the summaries it takes of repeated timings.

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

/// The median of repeated figures with the smallest and the largest of them.
struct Spread {
    double median;
    double low;
    double high;
};

/// The spread of `values`; all 0 for none.
Spread spreadOf(const std::vector<double>& values);

} // namespace Bench
