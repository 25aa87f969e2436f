#include "PluginLocator.h"

#include "ToolError.h"
#include "common/StringFunctions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(_WIN32)
#include "support/SystemFiles.h"

#include "common/WindowsApi.h"
#include <filesystem>
#include <system_error>
#else
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
// A bare name is one without a folder: no separator of either kind and no drive.
constexpr const char* kSeparators = "/\\:";

bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(Tshost::Support::systemPath(path), error);
}

// The full name, with "." and ".." gone; the name itself when it cannot be made.
std::string resolved(const std::string& path) {
    std::error_code error;
    const std::filesystem::path full =
        std::filesystem::weakly_canonical(Tshost::Support::systemPath(path), error);
    if (error)
        return path;
    const std::wstring wide = full.wstring();
    return Norvik::Text::toUtf8(
        Norvik::Text::fromWide(Norvik::WideStringView(wide.data(), wide.size())));
}
#else
constexpr const char* kSeparators = "/";

bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// Shown in messages and in the JSON: "/opt/x/lib/tshost/..." rather than ".../bin/../lib".
std::string resolved(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    const std::string answer = real != nullptr ? real : path;
    std::free(real);
    return answer;
}
#endif

} // namespace

#if defined(_WIN32)
std::string Tshost::executableDirectory() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            throw failure("cannot find the tool's own folder: error " +
                          std::to_string(GetLastError()));
        if (length < buffer.size()) {
            const std::string path = Norvik::Text::toUtf8(
                Norvik::Text::fromWide(Norvik::WideStringView(buffer.data(), length)));
            return path.substr(0, path.find_last_of("\\/"));
        }
        buffer.resize(buffer.size() * 2);
    }
}
#else
std::string Tshost::executableDirectory() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            throw failure(std::string("cannot find the tool's own folder: /proc/self/exe: ") +
                          std::strerror(errno));
        if (static_cast<std::size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(length));
            return path.substr(0, path.rfind('/'));
        }
        buffer.resize(buffer.size() * 2);
    }
}
#endif

std::string Tshost::locatePlugin(const std::optional<std::string>& requested) {
    if (requested) {
        if (requested->find_first_of(kSeparators) == std::string::npos)
            return "./" + *requested;
        return *requested;
    }
    const std::string directory = executableDirectory();
    const std::string besideTool = directory + "/" + TSHOST_PLUGIN_FILE_NAME;
    const std::string installed =
        directory + "/" + TSHOST_INSTALLED_PLUGIN_DIR + "/" + TSHOST_PLUGIN_FILE_NAME;
    for (const std::string& candidate : {besideTool, installed}) {
        if (exists(candidate))
            return resolved(candidate);
    }
    throw failure("cannot find the plug-in: neither '" + besideTool + "' nor '" + installed +
                  "' exists (give one with --plugin PATH)");
}
