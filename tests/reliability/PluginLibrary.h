#pragma once

#include "collector/EvidenceCollector.h"

#include <string>

namespace Reliability {

/// The built plug-in, opened with dlopen as a host opens it and closed on destruction.
class PluginLibrary {
public:
    using Load = Norvik::EvidenceCollector* (*)();
    using Unload = void (*)(Norvik::EvidenceCollector*);

    /// Opens the library at `path`; `error()` tells what went wrong when `loaded()` is false.
    explicit PluginLibrary(const std::string& path = PLUGIN_PATH);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    /// Whether the library and both of its entry points were found.
    bool loaded() const { return load != nullptr && unload != nullptr; }
    /// dlerror()'s text after a failed open.
    const std::string& error() const { return error_; }
    /// Closes the library now; answers whether dlclose succeeded.
    bool close();
    /// Whether a library at `path` is mapped into the process.
    static bool isMapped(const std::string& path = PLUGIN_PATH);

    Load load = nullptr;
    Unload unload = nullptr;

private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace Reliability
