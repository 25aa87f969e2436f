#include "ProgressLine.h"

#include "common/FileDescriptor.h"

#include <cstdio>

Tshost::ProgressLine::ProgressLine()
    : enabled_(Norvik::Descriptor::isTerminal(Norvik::Descriptor::kStandardError)) {}

Tshost::ProgressLine::~ProgressLine() {
    clear();
}

void Tshost::ProgressLine::update(std::size_t rows) {
    if (!enabled_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (shown_ && now - lastDrawn_ < std::chrono::milliseconds(200))
        return;
    std::fprintf(stderr, "\rtshost: %zu rows done", rows);
    std::fflush(stderr);
    shown_ = true;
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
