#pragma once

#include <string>

namespace Tshost::Support::DynamicLibrary {

/// Loads the library at UTF-8 `path` with every symbol bound at once; throws a PluginError,
/// "cannot load plug-in 'PATH': REASON", with the loader's reason.
void* open(const std::string& path);
/// Unloads what `open` answered; answers whether the system did.
bool close(void* handle);
/// The address of `name` in the library, or null with `reason` set to the loader's reason.
void* symbol(void* handle, const char* name, std::string& reason);
/// Whether a library at `path` is loaded into this process (without loading it).
bool isLoaded(const std::string& path);
/// The full name, in UTF-8, of the file of the library called `name` (a file name, no folder)
/// that this process has loaded; empty when it has loaded none.
std::string loadedFile(const std::string& name);

} // namespace Tshost::Support::DynamicLibrary
