#include "PluginLibrary.h"

#include "plugin/PluginEntryPoints.h"

#include <dlfcn.h>

namespace Tshost::Support {

PluginError::~PluginError() = default;

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = ::dlerror();
        throw PluginError("cannot load plug-in '" + path +
                          "': " + (reason ? reason : "unknown error"));
    }
    try {
        load_ = reinterpret_cast<LoadFunction>(findEntryPoint(Norvik::kLoadPluginName));
        unload_ = reinterpret_cast<UnloadFunction>(findEntryPoint(Norvik::kUnloadPluginName));
    } catch (...) {
        close();
        throw;
    }
}

PluginLibrary::~PluginLibrary() {
    close();
}

Norvik::EvidenceCollector* PluginLibrary::load() const {
    try {
        return load_();
    } catch (...) {
        return nullptr;
    }
}

void PluginLibrary::unload(Norvik::EvidenceCollector* collector) const {
    unload_(collector);
}

Collector PluginLibrary::create() const {
    Collector collector(load(), CollectorUnloader{unload_});
    if (collector == nullptr)
        throw PluginError("plug-in '" + path_ + "' created no collector");
    return collector;
}

bool PluginLibrary::close() {
    load_ = nullptr;
    unload_ = nullptr;
    if (handle_ == nullptr)
        return true;
    const bool closed = ::dlclose(handle_) == 0;
    handle_ = nullptr;
    return closed;
}

bool PluginLibrary::isLoaded(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    ::dlclose(handle);
    return true;
}

void* PluginLibrary::findEntryPoint(const char* name) const {
    ::dlerror();
    void* symbol = ::dlsym(handle_, name);
    if (symbol == nullptr) {
        const char* reason = ::dlerror();
        throw PluginError("'" + path_ + "' is not an evidence-collector plug-in: " +
                          (reason ? reason : std::string(name) + " is null"));
    }
    return symbol;
}

} // namespace Tshost::Support
