#include "TerminalWidth.h"

#include <cstdlib>
#include <string_view>

std::size_t Tshost::Support::terminalColumns(int fd) {
    if (const std::size_t columns = reportedColumns(fd); columns > 0)
        return columns;
    const char* variable = std::getenv("COLUMNS");
    if (variable == nullptr)
        return 0;
    // Digits only, and no more than a terminal can have: anything else tells nothing.
    const std::string_view text = variable;
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos)
        return 0;
    return static_cast<std::size_t>(std::strtoul(variable, nullptr, 10));
}
