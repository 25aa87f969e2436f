/*
 * Finds the running program through the /proc/self/exe link and derives its folder by cutting the
 * path at the last slash.
 */
#include "support/ModulePath.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace Tshost::Support {

std::string executablePath() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            throw std::runtime_error(std::string("/proc/self/exe: ") + std::strerror(errno));
        // readlink cuts a long target without an error, so a full buffer may be a truncated path:
        // 256 of 256 bytes means another try with 512.
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string executableDirectory() {
    const std::string path = executablePath();
    return path.substr(0, path.rfind('/'));
}

} // namespace Tshost::Support
