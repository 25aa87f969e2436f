#include "support/SystemFiles.h"

#include "common/StringFunctions.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Tshost::Support {

std::filesystem::path systemPath(const std::string& name) {
    return std::filesystem::path(name);
}

std::filesystem::path systemPath(const std::u16string& name) {
    return std::filesystem::path(Norvik::Text::toUtf8(name));
}

// "/opt/x/lib/tshost/..." rather than ".../bin/../lib".
std::string resolvedPath(const std::string& name) {
    // Given null, realpath allocates the answer, hence the free; a name that cannot be resolved
    // comes back unchanged.
    char* real = ::realpath(name.c_str(), nullptr);
    const std::string answer = real != nullptr ? real : name;
    std::free(real);
    return answer;
}

bool isBareFileName(const std::string& name) {
    return name.find('/') == std::string::npos;
}

std::FILE* openFile(const std::string& name, const char* mode) {
    return std::fopen(name.c_str(), mode);
}

std::FILE* temporaryFile() {
    return std::tmpfile();
}

std::FILE* createUniqueFile(std::string& pattern) {
    // The pattern must end in XXXXXX; mkstemp writes the chosen name into it for the caller.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        // close and unlink may change errno, and the caller needs fdopen's reason.
        const int error = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        errno = error;
    }
    return file;
}

bool giveNewFileMode(std::FILE* file) {
    // The mask can only be read by setting it, so it is put back at once. With 022 the mode
    // becomes 0644 instead of mkstemp's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ::fchmod(::fileno(file), 0666 & ~mask) == 0;
}

namespace {

// Where link `name` points, as written in it; empty when it cannot be read.
std::string linkText(const std::string& name) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink(name.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

OutputTarget unusable(int error) {
    OutputTarget target;
    target.error = error;
    return target;
}

// Descriptor `fd` (-1 with errno set when it could not be had) as the stream written through.
OutputTarget writtenThrough(int fd) {
    if (fd < 0)
        return unusable(errno);
    OutputTarget target;
    target.stream = ::fdopen(fd, "wb");
    if (target.stream == nullptr) {
        const int error = errno;
        ::close(fd);
        return unusable(error);
    }
    target.kind = OutputTarget::Kind::WrittenThrough;
    return target;
}

} // namespace

// stat follows every link, also the kernel's own ones such as /dev/stdout, which realpath cannot
// resolve when they lead to a pipe; so the kind comes from stat and only a regular file's name
// is resolved.
OutputTarget outputTarget(const std::string& name) {
    OutputTarget target;
    struct stat followed {};
    if (::stat(name.c_str(), &followed) != 0) {
        const int error = errno;
        struct stat own {};
        if (error == ENOENT && ::lstat(name.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) {
            target.kind = OutputTarget::Kind::DanglingLink;
            target.file = linkText(name);
            return target;
        }
        if (error != ENOENT)
            return unusable(error);
        target.kind = OutputTarget::Kind::Replaced; // a new name; its folder may still be missing
        target.file = name;
        return target;
    }
    if (S_ISDIR(followed.st_mode))
        return unusable(EISDIR);
    if (!S_ISREG(followed.st_mode)) {
        // No O_CREAT: should the device go meanwhile, no plain file takes its place.
        return writtenThrough(::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    }
    struct stat own {};
    if (::lstat(name.c_str(), &own) == 0 && !S_ISLNK(own.st_mode)) {
        target.kind = OutputTarget::Kind::Replaced;
        target.file = name;
        return target;
    }
    // /dev/stdout of a tool whose output the shell sends to a file: that file is written as
    // standard output is, at its offset and with its O_APPEND, not replaced under the shell.
    struct stat output {};
    if (::fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == followed.st_dev &&
        output.st_ino == followed.st_ino)
        return writtenThrough(::dup(STDOUT_FILENO));
    char* real = ::realpath(name.c_str(), nullptr);
    if (real == nullptr)
        return unusable(errno);
    target.kind = OutputTarget::Kind::Replaced;
    target.file = real;
    std::free(real);
    return target;
}

std::size_t folderLength(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

bool replaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool removeFile(const std::string& name) {
    return ::unlink(name.c_str()) == 0;
}

} // namespace Tshost::Support
