#include "support/ReadableFile.h"

#include "support/SystemFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

std::optional<std::string> Tshost::Support::whyUnreadable(const std::string& path) {
    // A folder first: Windows refuses to open one with "Permission denied", which names no cause.
    std::error_code error;
    if (std::filesystem::is_directory(systemPath(path), error))
        return std::string(std::strerror(EISDIR));
    std::FILE* file = openFile(path, "rb");
    if (file == nullptr)
        return std::string(std::strerror(errno));
    std::fclose(file);
    return std::nullopt;
}
