/*
 * Carries out the descriptor operations with the C runtime's underscore functions, nearly all one
 * to one. Writing loops over chunks and drops from the front only what each call reports as
 * written.
 */
#include "common/FileDescriptor.h"

#include <algorithm>
#include <fcntl.h>
#include <io.h>

namespace Norvik::Descriptor {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // _write takes a 32-bit count.
        const auto chunk = static_cast<unsigned int>(std::min<std::size_t>(bytes.size(), 1u << 20));
        // With chunks of at most 1 MiB the count also fits the int result; 2.5 MiB takes three
        // calls when each chunk is written whole.
        const int written = _write(fd, bytes.data(), chunk);
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

int duplicate(int fd) {
    return _dup(fd);
}

int duplicateOnto(int fd, int onto) {
    return _dup2(fd, onto);
}

void close(int fd) {
    _close(fd);
}

int of(std::FILE* file) {
    return _fileno(file);
}

void setBinary(int fd) {
    _setmode(fd, _O_BINARY);
}

bool isTerminal(int fd) {
    return _isatty(fd) != 0;
}

} // namespace Norvik::Descriptor
