/*
 * Carries out the descriptor operations with POSIX calls, nearly all one to one. Writing adds a
 * loop, because a single `write` may take only part of the bytes.
 */
#include "common/FileDescriptor.h"

#include <cerrno>
#include <unistd.h>

namespace Norvik::Descriptor {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // EINTR with -1 means nothing was written, so the same bytes are offered again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

int duplicate(int fd) {
    return ::dup(fd);
}

int duplicateOnto(int fd, int onto) {
    return ::dup2(fd, onto);
}

void close(int fd) {
    ::close(fd);
}

int of(std::FILE* file) {
    return ::fileno(file);
}

// POSIX descriptors have no text mode to switch off.
void setBinary(int) {}

bool isTerminal(int fd) {
    return ::isatty(fd) == 1;
}

} // namespace Norvik::Descriptor
