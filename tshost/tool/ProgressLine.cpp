#include "ProgressLine.h"

#include "common/FileDescriptor.h"
#include "support/CountText.h"
#include "support/TerminalWidth.h"

#include <cstdio>
#include <string>

namespace {
// Ten drawings a second read as moving; more only cost time on a slow terminal.
constexpr std::chrono::milliseconds kRedrawInterval{100};
} // namespace

Tshost::ProgressLine::ProgressLine(bool wanted)
    : enabled_(wanted && Norvik::Descriptor::isTerminal(Norvik::Descriptor::kStandardError)) {}

Tshost::ProgressLine::~ProgressLine() {
    clear();
}

void Tshost::ProgressLine::update(std::size_t rows) {
    if (!enabled_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - lastDrawn_ < kRedrawInterval)
        return;
    std::string text = "tshost: " + Support::groupedCount(rows);
    if (total_ && *total_ > 0) {
        const std::size_t percent = rows >= *total_ ? 100 : rows * 100 / *total_;
        text += " of " + Support::countOf(*total_, "row", "rows") + " (" + std::to_string(percent) +
                "%)";
    } else {
        text += rows == 1 ? " row done" : " rows done";
    }
    // A line as wide as the terminal wraps, and the carriage return of the next drawing then
    // goes back to the start of a new line only: one column is left free. Asked at each drawing,
    // as the window may be resized meanwhile. The text is ASCII: a byte is a column.
    const std::size_t columns = Support::terminalColumns(Norvik::Descriptor::kStandardError);
    if (columns > 0 && text.size() >= columns)
        text.resize(columns - 1);
    // Erase what a longer line before left at the end.
    text = "\r" + text + "\x1b[K";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    shown_ = true;
    drawn_ = true;
    lastDrawn_ = now;
}

void Tshost::ProgressLine::clear() {
    if (!shown_)
        return;
    // Carriage return, then erase to the end of the line.
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}
