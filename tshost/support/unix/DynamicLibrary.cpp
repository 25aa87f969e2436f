#include "support/DynamicLibrary.h"

#include "support/PluginLibrary.h"

#include <dlfcn.h>
#include <link.h>

namespace Tshost::Support::DynamicLibrary {

void* open(const std::string& path) {
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the plug-in's symbols from resolving those of libraries loaded later.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        throw PluginError("cannot load plug-in '" + path +
                          "': " + (reason ? reason : "unknown error"));
    }
    return handle;
}

bool close(void* handle) {
    return ::dlclose(handle) == 0;
}

void* symbol(void* handle, const char* name, std::string& reason) {
    ::dlerror();
    void* found = ::dlsym(handle, name);
    if (found == nullptr) {
        // The error was cleared before the lookup, so none here means the symbol exists with a
        // null value.
        const char* error = ::dlerror();
        reason = error ? error : std::string(name) + " is null";
    }
    return found;
}

bool isLoaded(const std::string& path) {
    // RTLD_NOLOAD loads nothing, but a handle it returns adds a reference, which must be released
    // again.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    ::dlclose(handle);
    return true;
}

std::string loadedFile(const std::string& name) {
    void* handle = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return {};
    link_map* map = nullptr;
    std::string file;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr)
        file = map->l_name;
    ::dlclose(handle);
    return file;
}

} // namespace Tshost::Support::DynamicLibrary
