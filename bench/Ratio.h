#pragma once

// A figure that has a target: each part of the benchmark answers its ratios, and the report
// sets each against its figure's target.

#include <string>

namespace Bench {

/// The figures that have targets, in the order of the report.
enum class Figure {
    FirstLoad,
    LoadGrowth,
    Lookup,
    ProbeFloor,
    Walk,
    Batch,
    ToolFloor,
    Explain,
    PeakMemory
};

struct Ratio {
    Figure figure;
    std::string subject; ///< what was measured, laid out for its column
    double value;
    std::string note = {}; ///< printed after the verdict
    double target = 0;     ///< the target when it is not the figure's own
};

/// printf's `format` applied to the arguments, as a string: a ratio's subject or note.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Bench
