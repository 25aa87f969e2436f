#include "AtomicOutput.h"

#include "ToolError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

Tshost::AtomicOutput::AtomicOutput(std::string path) : path_(std::move(path)) {
    if (path_.empty()) {
        file_ = std::tmpfile();
        if (file_ == nullptr)
            fail("cannot create a temporary file for standard output");
        return;
    }
    const std::size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    std::string pattern = folder + (slash == std::string::npos ? "/." : ".") + base + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        // When the file is there the reason is the folder's, not the file's: say so.
        const int error = errno;
        struct stat status {};
        const bool exists = ::stat(path_.c_str(), &status) == 0;
        errno = error;
        fail("cannot write '" + path_ + "'" +
             (exists ? ": cannot create the temporary file beside it in '" + folder +
                           "' that is renamed over it"
                     : std::string()));
    }
    tempPath_ = pattern;
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        const int error = errno;
        ::close(fd);
        ::unlink(tempPath_.c_str());
        errno = error;
        fail("cannot write '" + path_ + "'");
    }
}

Tshost::AtomicOutput::~AtomicOutput() {
    if (file_ != nullptr)
        std::fclose(file_);
    if (!tempPath_.empty())
        ::unlink(tempPath_.c_str());
}

void Tshost::AtomicOutput::commit() {
    if (path_.empty()) {
        copyToStandardOutput();
        return;
    }
    // mkstemp makes the file private; the output gets the mode a new file would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool written = std::fflush(file_) == 0 && !std::ferror(file_) &&
                   ::fchmod(::fileno(file_), 0666 & ~mask) == 0;
    int error = errno;
    if (std::fclose(file_) != 0 && written) {
        written = false;
        error = errno;
    }
    file_ = nullptr;
    if (!written) {
        errno = error;
        fail("cannot write '" + path_ + "'");
    }
    if (std::rename(tempPath_.c_str(), path_.c_str()) != 0)
        fail("cannot write '" + path_ + "'");
    tempPath_.clear();
}

void Tshost::AtomicOutput::copyToStandardOutput() {
    if (std::fflush(file_) != 0 || std::ferror(file_))
        fail("cannot write the temporary file for standard output");
    std::rewind(file_);
    char buffer[1 << 16];
    std::size_t length = 0;
    while ((length = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
        if (std::fwrite(buffer, 1, length, stdout) != length)
            fail("cannot write standard output");
    }
    if (std::ferror(file_))
        fail("cannot read the temporary file for standard output");
    if (std::fflush(stdout) != 0)
        fail("cannot write standard output");
}

void Tshost::AtomicOutput::fail(const std::string& what) const {
    throw failure(what + ": " + std::strerror(errno));
}
