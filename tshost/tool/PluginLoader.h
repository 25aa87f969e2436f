#pragma once

#include <string>

namespace Norvik {
class EvidenceCollector;
}

namespace Tshost {

/// One loaded plug-in and the collector it created, as the loading contract wants them: loaded
/// with dlopen, the collector made by `norvikLoadPlugin`, handed back to `norvikUnloadPlugin`
/// and the library closed on destruction.
class PluginLoader {
public:
    /// Loads the plug-in at `path` and creates its collector; throws a failure naming the file
    /// (with dlerror's text) when it cannot be loaded, lacks an entry point or creates nothing.
    explicit PluginLoader(const std::string& path);
    ~PluginLoader();
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    /// The collector the plug-in created; owned by the plug-in until destruction.
    Norvik::EvidenceCollector& root() const { return *root_; }

private:
    using LoadFunction = Norvik::EvidenceCollector* (*)();
    using UnloadFunction = void (*)(Norvik::EvidenceCollector*);

    void* findEntryPoint(const char* name) const;

    std::string path_;
    void* library_ = nullptr;
    UnloadFunction unload_ = nullptr;
    Norvik::EvidenceCollector* root_ = nullptr;
};

} // namespace Tshost
