/*
 * Reads regular files through a POSIX descriptor, with fd_ as the one owned descriptor and -1 for
 * none. Opening first closes what was held, then stores the new descriptor only after fstat has
 * shown a regular file; length and read work on it and throw on failure. A move leaves -1 in the
 * source, so the descriptor is closed only once.
 */
#include "xml/ReadOnlyFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Norvik::Xml {

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
    close();
}

bool ReadOnlyFile::open(const std::string& path) {
    close();
    // O_NONBLOCK: a FIFO or device named as a mapping file must not block the host in open();
    // anything but a regular file is refused right after.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

std::uint64_t ReadOnlyFile::length() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        throw std::system_error(errno, std::generic_category(), "fstat");
    return static_cast<std::uint64_t>(info.st_size);
}

std::size_t ReadOnlyFile::read(char* buffer, std::size_t count) {
    std::size_t done = 0;
    // One ::read may return less than asked, so the loop runs until count is reached or 0 marks
    // the end of the file. An interrupted call is repeated with done unchanged.
    while (done < count) {
        const ssize_t got = ::read(fd_, buffer + done, count - done);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "read");
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void ReadOnlyFile::close() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace Norvik::Xml
