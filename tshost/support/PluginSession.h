#pragma once

#include "PluginLibrary.h"
#include "ScopedLogSink.h"
#include "StdoutRedirect.h"
#include "norvik/host/LogSink.h"
#include "norvik/host/XercesSession.h"

#include <optional>
#include <string>

namespace Norvik {
class EvidenceCollector;
}

namespace Tshost::Support {

/// A plug-in in use, set up the one way every command sets it up and torn down in reverse: the
/// host log's sink first, then the capture of standard output, the XML parser library, the
/// plug-in's library and its root collector. So what the plug-in logs or writes while its root
/// unloads still reaches the sink and the capture, and the parser outlives every collector.
/// When the session goes because an exception passes through it, the library stays loaded: what
/// a plug-in throws may be an object whose type information, copy and destructor are the
/// library's code (in the MSVC ABI always), and the handler that catches it outlives the session.
class PluginSession {
public:
    struct Setup {
        /// Receives every host log message while the session lives; empty: the log keeps the
        /// sink it has.
        Norvik::Host::LogSink sink;
        /// Where the plug-in's standard output goes meanwhile; nothing: it is left alone.
        std::optional<StdoutRedirect::Target> capture;
        /// Whether to create the root collector; without it the session only holds the library.
        bool createRoot = true;
    };

    /// Sets everything up; throws a PluginError when the library cannot be loaded or creates no
    /// root, after undoing what was set up.
    PluginSession(const std::string& pluginPath, Setup setup);
    ~PluginSession();
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;

    /// The library; only before `end`.
    const PluginLibrary& library() const;
    /// The root collector, owned by the session; only before `end`, and only when created.
    Norvik::EvidenceCollector& root() const;

    /// Tears the session down in reverse order of its set-up and answers what the plug-in wrote
    /// to standard output meanwhile, when that was captured as text; later calls answer the
    /// same. The destructor does the same, dropping the text.
    std::string end();

private:
    std::optional<ScopedLogSink> sink_;
    std::optional<StdoutRedirect> capture_;
    std::optional<Norvik::Host::XercesSession> xerces_;
    std::optional<PluginLibrary> library_;
    Collector root_;
    std::string output_;
    // Exceptions in flight when the session was made; more when it goes: one passes through it.
    int exceptionsAtStart_ = 0;
};

} // namespace Tshost::Support
