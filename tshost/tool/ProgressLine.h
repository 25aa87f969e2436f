#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace Tshost {

/// A line on standard error that counts the rows done, of the total with a percentage when the
/// total is known. Shown only when standard error is a terminal, cut to the terminal's width, and
/// drawn ten times a second at most: a message written between two drawings removes it until the
/// next one is due.
class ProgressLine {
public:
    /// A line that is shown when `wanted` and standard error is a terminal.
    explicit ProgressLine(bool wanted);
    /// Removes the line.
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    /// Whether the line is shown at all.
    bool enabled() const { return enabled_; }
    /// The number of rows there are in all.
    void setTotal(std::size_t rows) { total_ = rows; }
    /// Shows that `rows` rows are done, when the last drawing is long enough ago.
    void update(std::size_t rows);
    /// Removes the line, so that a message can be written.
    void clear();

private:
    bool enabled_;
    bool shown_ = false;
    bool drawn_ = false; ///< drawn at least once, so that lastDrawn_ holds
    std::optional<std::size_t> total_;
    std::chrono::steady_clock::time_point lastDrawn_;
};

} // namespace Tshost
