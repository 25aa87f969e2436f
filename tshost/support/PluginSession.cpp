#include "PluginSession.h"

#include <exception>
#include <stdexcept>
#include <utility>

// Each part is made in the body, in order: when one throws, the members already made are
// destroyed in reverse order of their declaration, which is the order `end` undoes them in.
Tshost::Support::PluginSession::PluginSession(const std::string& pluginPath, Setup setup)
    : exceptionsAtStart_(std::uncaught_exceptions()) {
    if (setup.sink)
        sink_.emplace(std::move(setup.sink));
    if (setup.capture)
        capture_.emplace(*setup.capture);
    xerces_.emplace();
    library_.emplace(pluginPath);
    if (setup.createRoot)
        root_ = library_->create();
}

Tshost::Support::PluginSession::~PluginSession() {
    if (std::uncaught_exceptions() > exceptionsAtStart_ && library_) {
        root_.reset();
        library_->keepLoaded();
    }
    try {
        end();
    } catch (...) {
        // Only reading the capture back can fail, and its text is dropped here anyway.
    }
}

const Tshost::Support::PluginLibrary& Tshost::Support::PluginSession::library() const {
    if (!library_)
        throw std::logic_error("the plug-in session has ended");
    return *library_;
}

Norvik::EvidenceCollector& Tshost::Support::PluginSession::root() const {
    if (!root_)
        throw std::logic_error("the plug-in session holds no root collector");
    return *root_;
}

std::string Tshost::Support::PluginSession::end() {
    root_.reset();
    library_.reset();
    xerces_.reset();
    if (capture_) {
        output_ = capture_->stop();
        capture_.reset();
    }
    sink_.reset();
    return output_;
}
