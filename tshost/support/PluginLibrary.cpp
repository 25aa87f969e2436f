#include "support/PluginLibrary.h"

#include "norvik/plugin/PluginEntryPoints.h"
#include "support/DynamicLibrary.h"
#include "support/HostImportCheck.h"
#include "support/IsolatedCall.h"

namespace Tshost::Support {

PluginError::~PluginError() = default;

void CollectorUnloader::operator()(Norvik::EvidenceCollector* collector) const {
    enterCall(Norvik::kUnloadPluginName);
    unload(collector);
}

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    // Under wine a DLL whose imports the host library lacks still loads, bound to stubs that
    // crash at the first call; so its imports are read against the host library first.
    checkHostImports(path);
    handle_ = DynamicLibrary::open(path);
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
    enterCall(Norvik::kLoadPluginName);
    try {
        return load_();
    } catch (...) {
        return nullptr;
    }
}

void PluginLibrary::unload(Norvik::EvidenceCollector* collector) const {
    enterCall(Norvik::kUnloadPluginName);
    unload_(collector);
}

Collector PluginLibrary::create() const {
    // The deleter carries its own copy of the unload pointer, so it does not refer back to this
    // object. For a null collector unique_ptr skips the deleter, so the throw below unloads
    // nothing.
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
    const bool closed = DynamicLibrary::close(handle_);
    // Cleared even when the system refuses to close, so the handle is never closed twice.
    handle_ = nullptr;
    return closed;
}

void PluginLibrary::keepLoaded() {
    load_ = nullptr;
    unload_ = nullptr;
    handle_ = nullptr;
}

bool PluginLibrary::isLoaded(const std::string& path) {
    return DynamicLibrary::isLoaded(path);
}

void* PluginLibrary::findEntryPoint(const char* name) const {
    std::string reason;
    void* symbol = DynamicLibrary::symbol(handle_, name, reason);
    if (symbol == nullptr)
        throw PluginError("'" + path_ + "' is not an evidence-collector plug-in: " + reason);
    return symbol;
}

} // namespace Tshost::Support
