/*
 * Opens a shared library and resolves its two entry points, leaving loaded() false and a reason in
 * error_ when either step fails, and closes the handle at most once.
 */
#include "PluginLibrary.h"

#include <dlfcn.h>

namespace Reliability {

PluginLibrary::PluginLibrary(const std::string& path) {
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        error_ = ::dlerror();
        return;
    }
    load = reinterpret_cast<Load>(::dlsym(handle_, "norvikLoadPlugin"));
    unload = reinterpret_cast<Unload>(::dlsym(handle_, "norvikUnloadPlugin"));
    if (!loaded())
        error_ = "an entry point is missing";
}

PluginLibrary::~PluginLibrary() {
    close();
}

bool PluginLibrary::close() {
    load = nullptr;
    unload = nullptr;
    if (handle_ == nullptr)
        return true;
    const bool closed = ::dlclose(handle_) == 0;
    // Cleared even when dlclose fails, so the destructor's close() does nothing more.
    handle_ = nullptr;
    return closed;
}

bool PluginLibrary::isMapped(const std::string& path) {
    // RTLD_NOLOAD yields a handle only for a library already loaded; that handle adds a reference,
    // so it is closed again.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    ::dlclose(handle);
    return true;
}

} // namespace Reliability
