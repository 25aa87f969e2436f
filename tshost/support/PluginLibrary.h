#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace Norvik {
class EvidenceCollector;
}

namespace Tshost::Support {

/// Why a plug-in library cannot be used; the text names the file.
class PluginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    ~PluginError() override;
};

/// Hands a collector back to the `norvikUnloadPlugin` of the library that made it.
struct CollectorUnloader {
    void (*unload)(Norvik::EvidenceCollector*) = nullptr;
    void operator()(Norvik::EvidenceCollector* collector) const;
};

/// A collector owned by the host until it goes, then unloaded by its own library.
using Collector = std::unique_ptr<Norvik::EvidenceCollector, CollectorUnloader>;

/// A plug-in library opened as a host opens it: the library loaded, its two entry points
/// `norvikLoadPlugin` and `norvikUnloadPlugin` looked up, and the library closed on destruction.
/// Collectors it made must be unloaded before it closes.
class PluginLibrary {
public:
    /// Opens the library at `path` and finds both entry points; throws a PluginError, "cannot
    /// load plug-in 'PATH': REASON" or "'PATH' is not an evidence-collector plug-in: REASON",
    /// with the loader's own reason (dlerror, or the system's message on Windows). A Windows DLL
    /// is first read against the host library (checkHostImports), so one built for another C++
    /// ABI is refused with that reason before the loader binds it.
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    /// `norvikLoadPlugin`: a new collector, or null when it made none. The entry point is C, but
    /// an exception that a plug-in lets out of it still reads as null.
    Norvik::EvidenceCollector* load() const;
    /// `norvikUnloadPlugin`: destroys a collector that `load` answered; null does nothing.
    void unload(Norvik::EvidenceCollector* collector) const;
    /// A new collector, unloaded when the answer goes; throws a PluginError, "plug-in 'PATH'
    /// created no collector", when `load` answers null.
    Collector create() const;

    /// Closes the library now; answers whether the system closed it. The entry points are gone
    /// after it; later calls answer true.
    bool close();
    /// Leaves the library loaded for the rest of the process and forgets it: nothing closes it
    /// then, and the entry points are gone as after `close`.
    void keepLoaded();
    /// The path the library was opened with.
    const std::string& path() const { return path_; }

    /// Whether a library at `path` is loaded into this process (without loading it).
    static bool isLoaded(const std::string& path);

private:
    using LoadFunction = Norvik::EvidenceCollector* (*)();
    using UnloadFunction = void (*)(Norvik::EvidenceCollector*);

    void* findEntryPoint(const char* name) const;

    std::string path_;
    void* handle_ = nullptr;
    LoadFunction load_ = nullptr;
    UnloadFunction unload_ = nullptr;
};

} // namespace Tshost::Support
