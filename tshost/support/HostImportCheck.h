#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Tshost::Support {

/// What is wrong when a plug-in imports from the host library `hostLibraryName` the names
/// `imported`, of which the host library exports `hostExports`: the first name it lacks, with
/// the C++ ABI that each side's names are decorated for when they differ ("built for GCC's C++
/// ABI: it imports `_ZN...` from tshostmain.dll, which exports the MSVC names"); nothing when
/// every name is there.
std::optional<std::string> unboundHostImports(const std::vector<std::string>& imported,
                                              const std::vector<std::string>& hostExports,
                                              const std::string& hostLibraryName);

/// Before the loader binds it: throws a PluginError, "cannot load plug-in 'PATH': REASON" with
/// the reason of unboundHostImports, when the Windows DLL at `pluginPath` imports from the host
/// library a name that the host library file at `hostLibraryPath` does not export. Does nothing
/// for a file that is no readable PE image: the loader says what is wrong with it.
void checkHostImports(const std::string& pluginPath, const std::string& hostLibraryPath);

/// checkHostImports against the host library that the plug-in would be bound to: the one this
/// process has loaded, else the one beside the plug-in; nothing when there is neither.
void checkHostImports(const std::string& pluginPath);

} // namespace Tshost::Support
