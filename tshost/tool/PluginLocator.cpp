#include "PluginLocator.h"

#include "ToolError.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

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

std::string Tshost::locatePlugin(const std::optional<std::string>& requested) {
    if (requested) {
        if (requested->find('/') == std::string::npos)
            return "./" + *requested;
        return *requested;
    }
    const std::string directory = executableDirectory();
    const std::string besideTool = directory + "/" + TSHOST_PLUGIN_FILE_NAME;
    const std::string installed =
        directory + "/" + TSHOST_INSTALLED_PLUGIN_DIR + "/" + TSHOST_PLUGIN_FILE_NAME;
    for (const std::string& candidate : {besideTool, installed}) {
        if (::access(candidate.c_str(), F_OK) != 0)
            continue;
        // Shown in messages and in the JSON: "/opt/x/lib/tshost/..." rather than ".../bin/../lib".
        char* resolved = ::realpath(candidate.c_str(), nullptr);
        const std::string path = resolved != nullptr ? resolved : candidate;
        std::free(resolved);
        return path;
    }
    throw failure("cannot find the plug-in: neither '" + besideTool + "' nor '" + installed +
                  "' exists (give one with --plugin PATH)");
}
