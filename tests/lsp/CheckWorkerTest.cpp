// The worker that checks documents off the protocol's thread: a run that a newer text outdates
// is dropped, typing that goes on is waited for, and a text after a quiet is checked at once.

#include "lsp/CheckWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using Tshost::Lsp::CheckWorker;
using Tshost::Lsp::DocumentAnalysis;
using Tshost::Lsp::DocumentText;
using namespace std::chrono_literals;

namespace {

// An analysis that holds until it is let go, and a record of what was published.
class Recorder {
public:
    CheckWorker::Analyse analyse() {
        return [this](const DocumentText& document) {
            std::unique_lock<std::mutex> lock(mutex_);
            started_.push_back(document.version);
            changed_.notify_all();
            changed_.wait(lock, [&] { return held_ != document.version; });
            auto analysis = std::make_shared<DocumentAnalysis>();
            analysis->uri = document.uri;
            analysis->version = document.version;
            analysis->text = document.text;
            return std::shared_ptr<const DocumentAnalysis>(analysis);
        };
    }
    CheckWorker::Publish publish() {
        return [this](const DocumentAnalysis& analysis) {
            const std::lock_guard<std::mutex> lock(mutex_);
            published_.push_back(analysis.version);
            changed_.notify_all();
        };
    }
    void hold(std::int64_t version) {
        const std::lock_guard<std::mutex> lock(mutex_);
        held_ = version;
    }
    void release() {
        const std::lock_guard<std::mutex> lock(mutex_);
        held_ = -1;
        changed_.notify_all();
    }
    bool waitStarted(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return started_.size() >= count; });
    }
    bool waitPublished(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return published_.size() >= count; });
    }
    std::vector<std::int64_t> started() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return started_;
    }
    std::vector<std::int64_t> published() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return published_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t held_ = -1;
    std::vector<std::int64_t> started_;
    std::vector<std::int64_t> published_;
};

} // namespace

TEST(CheckWorker, ARunThatANewerTextOutdatesIsDropped) {
    Recorder recorder;
    recorder.hold(1);
    CheckWorker worker(recorder.analyse(), recorder.publish(), 0ms);
    worker.submit({"file:///a_products.xml", 1, "one"});
    ASSERT_TRUE(recorder.waitStarted(1));
    // While version 1 is checked, versions 2 and 3 come: 2 is replaced before it begins.
    worker.submit({"file:///a_products.xml", 2, "two"});
    worker.submit({"file:///a_products.xml", 3, "three"});
    recorder.release();
    ASSERT_TRUE(recorder.waitPublished(1));
    ASSERT_TRUE(recorder.waitStarted(2));
    EXPECT_EQ(recorder.started(), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(recorder.published(), (std::vector<std::int64_t>{3}));
    ASSERT_NE(worker.latest("file:///a_products.xml"), nullptr);
    EXPECT_EQ(worker.latest("file:///a_products.xml")->text, "three");
}

TEST(CheckWorker, ADocumentClosedWhileItIsCheckedIsNotPublished) {
    Recorder recorder;
    recorder.hold(1);
    CheckWorker worker(recorder.analyse(), recorder.publish(), 0ms);
    worker.submit({"file:///a_events.xml", 1, "one"});
    ASSERT_TRUE(recorder.waitStarted(1));
    worker.forget("file:///a_events.xml");
    // Another document after it shows the worker went on, and that nothing came before it.
    worker.submit({"file:///b_events.xml", 7, "other"});
    recorder.release();
    ASSERT_TRUE(recorder.waitPublished(1));
    EXPECT_EQ(recorder.published(), (std::vector<std::int64_t>{7}));
    EXPECT_EQ(worker.latest("file:///a_events.xml"), nullptr);
}

TEST(CheckWorker, TypingIsWaitedForAndATextAfterAQuietIsCheckedAtOnce) {
    Recorder recorder;
    const auto pause = 300ms;
    CheckWorker worker(recorder.analyse(), recorder.publish(), pause);
    const auto start = CheckWorker::Clock::now();
    worker.submit({"file:///a_eecs.xml", 1, "one"}, start);
    ASSERT_TRUE(recorder.waitPublished(1));
    EXPECT_LT(CheckWorker::Clock::now() - start, pause) << "the first text waited";
    // Keystrokes 50 ms apart: only the last is checked, a pause after it.
    for (std::int64_t version = 2; version <= 4; ++version) {
        worker.submit({"file:///a_eecs.xml", version, "typing"});
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(recorder.waitPublished(2));
    EXPECT_EQ(recorder.started(), (std::vector<std::int64_t>{1, 4}));
    EXPECT_GE(CheckWorker::Clock::now() - start, pause + 100ms);
}
