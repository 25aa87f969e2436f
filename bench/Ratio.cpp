/*
 * Formats printf-style text through a buffer of 256 bytes, so a result keeps at most 255
 * characters.
 */
#include "Ratio.h"

#include <cstdarg>
#include <cstdio>

namespace Bench {

std::string formatText(const char* format, ...) {
    char buffer[256];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

} // namespace Bench
