/*
 * Ties a plug-in's library and its collector to the lifetime of one object. The constructor either
 * completes every step or closes the library and throws, so the destructor can rely on all the
 * pointers being set.
 */
#include "PluginLoader.h"

#include "ToolError.h"

#include <dlfcn.h>

Tshost::PluginLoader::PluginLoader(const std::string& path) : path_(path) {
    // RTLD_NOW makes an unresolved function fail here and not in the middle of a run; RTLD_LOCAL
    // keeps the plug-in's symbols from serving libraries loaded later.
    library_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        const char* reason = ::dlerror();
        throw failure("cannot load plug-in '" + path + "': " + (reason ? reason : "unknown error"));
    }
    try {
        // Both entry points are found before load runs, so no collector is created that could not
        // be handed back.
        const auto load = reinterpret_cast<LoadFunction>(findEntryPoint("norvikLoadPlugin"));
        unload_ = reinterpret_cast<UnloadFunction>(findEntryPoint("norvikUnloadPlugin"));
        try {
            root_ = load();
        } catch (...) {
            // The entry point is C, but a plug-in may still let an exception out of it.
            root_ = nullptr;
        }
        if (root_ == nullptr)
            throw failure("plug-in '" + path + "' created no collector");
    } catch (...) {
        ::dlclose(library_);
        // The destructor does not run when a constructor throws, hence the dlclose above.
        throw;
    }
}

Tshost::PluginLoader::~PluginLoader() {
    // Must come before dlclose: the code it calls lies in the library.
    unload_(root_);
    ::dlclose(library_);
}

void* Tshost::PluginLoader::findEntryPoint(const char* name) const {
    ::dlerror();
    void* symbol = ::dlsym(library_, name);
    if (symbol == nullptr) {
        const char* reason = ::dlerror();
        throw failure("'" + path_ + "' is not an evidence-collector plug-in: " +
                      (reason ? reason : std::string(name) + " is null"));
    }
    return symbol;
}
