#pragma once

#include <chrono>
#include <cstddef>

namespace Tshost {

/// A line on standard error that counts the rows done, shown only when standard error is a
/// terminal and redrawn a few times per second at most.
class ProgressLine {
public:
    ProgressLine();
    /// Removes the line.
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    /// Shows that `rows` rows are done.
    void update(std::size_t rows);
    /// Removes the line, so that a message can be written; the next update shows it again.
    void clear();

private:
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point lastDrawn_;
};

} // namespace Tshost
