#pragma once

#include <cstddef>

namespace Tshost::Support {

/// The columns of the terminal at descriptor `fd` as the terminal reports them: its window size
/// (TIOCGWINSZ), on Windows the width of the console's window; 0 when `fd` is no terminal or the
/// terminal reports none.
std::size_t reportedColumns(int fd);

/// The width a line on the terminal at `fd` has to fit into: `reportedColumns`, else the number
/// that the environment variable COLUMNS holds; 0 when neither tells.
std::size_t terminalColumns(int fd);

} // namespace Tshost::Support
