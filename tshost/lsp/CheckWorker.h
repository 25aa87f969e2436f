#pragma once

// Checks the open documents on a thread of its own, so that the protocol's thread answers a
// hover while a large file is read. A document is checked once typing pauses: a text that comes
// within `pause` of the one before it waits until no newer one has come for that long, one
// after a longer quiet is checked at once. A run whose document has changed (or closed) since
// it began is dropped: only the newest text's findings are published.

#include "DocumentAnalysis.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Tshost::Lsp {

class CheckWorker {
public:
    using Clock = std::chrono::steady_clock;
    using Analyse = std::function<std::shared_ptr<const DocumentAnalysis>(const DocumentText&)>;
    using Publish = std::function<void(const DocumentAnalysis&)>;

    /// Checks with `analyse` and hands each current result to `publish`, on the worker thread.
    CheckWorker(Analyse analyse, Publish publish, std::chrono::milliseconds pause);
    /// Waits for the run under way, if any, and stops.
    ~CheckWorker();
    CheckWorker(const CheckWorker&) = delete;
    CheckWorker& operator=(const CheckWorker&) = delete;

    /// Schedules a check of `document`'s text, replacing one of the same document not yet begun.
    /// `now` is when the text arrived.
    void submit(DocumentText document, Clock::time_point now = Clock::now());
    /// Forgets the document: a run under way for it is dropped, its last analysis too; a result
    /// being published meanwhile is out when this returns.
    void forget(const std::string& uri);
    /// The newest published analysis of the document; null before its first one.
    std::shared_ptr<const DocumentAnalysis> latest(const std::string& uri) const;

private:
    struct Pending {
        DocumentText document;
        Clock::time_point due;
    };

    void run();

    Analyse analyse_;
    Publish publish_;
    std::chrono::milliseconds pause_;
    std::mutex publishing_; ///< held while a result is published; taken before `mutex_`
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::string, Pending> pending_;
    std::map<std::string, std::uint64_t> generation_; ///< counts the texts of each document
    std::map<std::string, Clock::time_point> lastText_;
    std::map<std::string, std::shared_ptr<const DocumentAnalysis>> latest_;
    bool stopping_ = false;
    std::thread thread_; // last: it starts once the members it uses are there
};

} // namespace Tshost::Lsp
