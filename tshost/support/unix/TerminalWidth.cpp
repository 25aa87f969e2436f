#include "support/TerminalWidth.h"

#include <sys/ioctl.h>

std::size_t Tshost::Support::reportedColumns(int fd) {
    struct winsize size {};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}
