/*
 * File operations on POSIX calls, with names passed through as bytes. For output that appears
 * whole, createUniqueFile makes the file, giveNewFileMode sets its permissions while it is open,
 * and replaceFile renames it over the target.
 */
#include "support/SystemFiles.h"

#include "common/StringFunctions.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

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

bool replaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool removeFile(const std::string& name) {
    return ::unlink(name.c_str()) == 0;
}

} // namespace Tshost::Support
