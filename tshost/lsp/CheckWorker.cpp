/*
 * Runs the checks on one worker thread, fed from a map that holds at most one waiting text for
 * each document. `submit` gives a text its due time and a new generation; `run` takes the
 * earliest, analyses it with no lock held and publishes it only if the generation has not moved.
 * Where both locks are needed, `publishing_` is taken before `mutex_`, so `run` and `forget`
 * cannot deadlock.
 */
#include "CheckWorker.h"

#include <exception>
#include <iostream>
#include <utility>

namespace Tshost::Lsp {

CheckWorker::CheckWorker(Analyse analyse, Publish publish, std::chrono::milliseconds pause)
    : analyse_(std::move(analyse)), publish_(std::move(publish)), pause_(pause),
      thread_([this] { run(); }) {}

// Texts still waiting are dropped, as the loop tests `stopping_` before it takes the next one.
CheckWorker::~CheckWorker() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void CheckWorker::submit(DocumentText document, Clock::time_point now) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const std::string uri = document.uri;
        const auto last = lastText_.find(uri);
        // With a pause of 300 ms, a text 100 ms after the last one is due 300 ms after its own
        // arrival; one that comes 400 ms after is due at once.
        const bool typing = last != lastText_.end() && now - last->second < pause_;
        lastText_[uri] = now;
        ++generation_[uri];
        pending_[uri] = Pending{std::move(document), typing ? now + pause_ : now};
    }
    wake_.notify_all();
}

void CheckWorker::forget(const std::string& uri) {
    const std::lock_guard<std::mutex> publishing(publishing_);
    const std::lock_guard<std::mutex> lock(mutex_);
    pending_.erase(uri);
    // Raised, not erased: if the count began again at zero, a reopened document could reach the
    // number that an old run still holds, and stale findings would pass as current.
    ++generation_[uri];
    lastText_.erase(uri);
    latest_.erase(uri);
}

std::shared_ptr<const DocumentAnalysis> CheckWorker::latest(const std::string& uri) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = latest_.find(uri);
    return found == latest_.end() ? nullptr : found->second;
}

void CheckWorker::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (pending_.empty()) {
            // Needs no predicate: a spurious wake-up just goes round the loop and tests everything
            // again.
            wake_.wait(lock);
            continue;
        }
        auto next = pending_.begin();
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->second.due < next->second.due)
                next = it;
        }
        if (next->second.due > Clock::now()) {
            wake_.wait_until(lock, next->second.due);
            continue; // a newer text or a stop may have come meanwhile
        }
        const DocumentText document = std::move(next->second.document);
        pending_.erase(next);
        const std::uint64_t generation = generation_[document.uri];
        lock.unlock();
        std::shared_ptr<const DocumentAnalysis> analysis;
        try {
            analysis = analyse_(document);
        } catch (const std::exception& error) {
            std::cerr << "tshost lsp: cannot check " << document.uri << ": " << error.what()
                      << '\n';
        }
        // Taken before the check of staleness: a document closed from here on waits in `forget`
        // until its findings are out, so that what the closing publishes comes after them.
        std::unique_lock<std::mutex> publishing(publishing_);
        lock.lock();
        // A failed analysis is null here and leaves the earlier one in `latest_`. `continue`
        // releases `publishing_` but keeps `mutex_`, which the top of the loop expects to hold.
        if (!analysis || generation_[document.uri] != generation)
            continue; // stale: a newer text came, or the document closed
        latest_[document.uri] = analysis;
        lock.unlock();
        // Called without `mutex_`, so `submit` and `latest` are not held up. The callback must not
        // call `forget`, which would lock `publishing_` a second time on this thread.
        publish_(*analysis);
        publishing.unlock();
        lock.lock();
    }
}

} // namespace Tshost::Lsp
