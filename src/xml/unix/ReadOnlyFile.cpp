/*
 * Reads a regular file through a POSIX descriptor kept in handle_. openSystemName stores the
 * descriptor only once the file's type is checked, length and read then work on it, and close puts
 * kClosed back.
 */
#include "xml/ReadOnlyFile.h"

#include "common/StringFunctions.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Norvik::Xml {

bool ReadOnlyFile::openSystemName(const std::u16string& path) {
    // O_NONBLOCK: a FIFO or device named as a mapping file must not block the host in open();
    // anything but a regular file is refused right after.
    const int fd = ::open(Text::toUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

std::uint64_t ReadOnlyFile::length() const {
    struct stat info {};
    if (::fstat(static_cast<int>(handle_), &info) != 0)
        throw std::system_error(errno, std::generic_category(), "fstat");
    return static_cast<std::uint64_t>(info.st_size);
}

std::size_t ReadOnlyFile::read(char* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(static_cast<int>(handle_), buffer + done, count - done);
        // Zero means end of file, so a result smaller than count tells the caller that the file
        // ended, not that one read came up short.
        if (got == 0)
            break;
        if (got < 0) {
            // A signal interrupted the call before it moved any byte; done is unchanged, so the
            // same range is asked for again.
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "read");
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void ReadOnlyFile::close() noexcept {
    // With kClosed stored afterwards, a second close does nothing and cannot hit a descriptor
    // number the system has since reused.
    if (handle_ != kClosed)
        ::close(static_cast<int>(handle_));
    handle_ = kClosed;
}

} // namespace Norvik::Xml
