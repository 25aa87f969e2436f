#include "support/ReadableFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

std::optional<std::string> Tshost::Support::whyUnreadable(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return std::string(std::strerror(errno));
    struct stat status {};
    const bool isFolder = ::fstat(::fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
    std::fclose(file);
    if (isFolder)
        return std::string(std::strerror(EISDIR));
    return std::nullopt;
}
