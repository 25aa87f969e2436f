#include "support/TerminalWidth.h"

#include "common/WindowsApi.h"

#include <io.h>

std::size_t Tshost::Support::reportedColumns(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(handle, &info))
        return 0;
    // The window, not the buffer: the buffer may be far wider than what shows.
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? static_cast<std::size_t>(columns) : 0;
}
