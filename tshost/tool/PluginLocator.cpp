/*
 * Decides which plug-in file to load. A requested path wins and is not checked for existence here;
 * otherwise the first of two default places that exists is taken.
 */
#include "PluginLocator.h"

#include "ToolError.h"
#include "support/ModulePath.h"
#include "support/SystemFiles.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

std::string Tshost::executableDirectory() {
    try {
        return Support::executableDirectory();
    } catch (const std::runtime_error& error) {
        throw failure(std::string("cannot find the tool's own folder: ") + error.what());
    }
}

std::string Tshost::locatePlugin(const std::optional<std::string>& requested) {
    if (requested) {
        // "collectors.so" becomes "./collectors.so"; a path with a folder in it passes unchanged.
        if (Support::isBareFileName(*requested))
            return "./" + *requested;
        return *requested;
    }
    const std::string directory = executableDirectory();
    const std::string besideTool = directory + "/" + TSHOST_PLUGIN_FILE_NAME;
    const std::string installed =
        directory + "/" + TSHOST_INSTALLED_PLUGIN_DIR + "/" + TSHOST_PLUGIN_FILE_NAME;
    // The order matters: a plug-in beside the tool hides the installed one.
    for (const std::string& candidate : {besideTool, installed}) {
        std::error_code error;
        // With the error code, a place that cannot be examined counts as absent and the search
        // goes on, where the other overload would throw.
        if (std::filesystem::exists(Support::systemPath(candidate), error))
            return Support::resolvedPath(candidate);
    }
    throw failure("cannot find the plug-in: neither '" + besideTool + "' nor '" + installed +
                  "' exists (give one with --plugin PATH)");
}
