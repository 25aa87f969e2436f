/*
 * Reads intervals from a steady clock and reduces repeated timings to their median and extremes,
 * with 0 for an empty list.
 */
#include "Timing.h"

#include <algorithm>

namespace Bench {

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy, since it sorts. An even count averages the middle two: {1, 2, 4, 9} gives 3.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double minimum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

Spread spreadOf(const std::vector<double>& values) {
    if (values.empty())
        return {0, 0, 0};
    return {median(values), minimum(values), *std::max_element(values.begin(), values.end())};
}

} // namespace Bench
