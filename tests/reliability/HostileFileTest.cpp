// Hostile product mapping files read by the built plug-in as a host drives it: each must come
// back within its time and memory bounds with a sane table, nothing in the host log, and on
// standard output nothing but well-formed parse-error lines.

#include "HostileFiles.h"
#include "ReliabilitySupport.h"
#include "norvik/collector/EvidenceCollector.h"
#include "support/PluginLibrary.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"
#include "support/StdoutRedirect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Hostile::allParseLines;
using Hostile::answer;
using Hostile::Lookup;
using Hostile::productFile;
using Hostile::Reading;
using Hostile::readOnce;

/// What a case leaves running while the plug-in reads: a writer thread, a FIFO to open.
class Stage {
public:
    virtual ~Stage() = default;
    /// Called when the reading overruns its bound, to free a reader that blocks.
    virtual void unblock() {}
};

// A FIFO that nothing writes to: reading it blocks until `unblock` opens it for writing.
class FifoStage : public Stage {
public:
    explicit FifoStage(std::string path) : path_(std::move(path)) {
        if (::mkfifo(path_.c_str(), 0600) != 0)
            throw std::runtime_error("mkfifo failed");
    }
    void unblock() override {
        // Succeeds once a reader has the FIFO open; closing it again gives that reader its end.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
    }

private:
    std::string path_;
};

// Rewrites the mapping file over and over, in small pieces, while it is being read: two versions
// of different lengths whose classes and states tell them apart.
class RewriteStage : public Stage {
public:
    explicit RewriteStage(std::string path) : path_(std::move(path)) {
        versions_[0] = productFile(rows("A", 10, 1));
        versions_[1] = productFile(rows("B", 40, 101));
        writeWhole(versions_[0]);
        writer_ = std::thread([this] { run(); });
    }
    ~RewriteStage() override {
        stop_ = true;
        writer_.join();
    }

private:
    static std::string rows(const std::string& prefix, int count, int firstState) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += answer(prefix + std::to_string(i), firstState + i);
        return out;
    }
    void writeWhole(const std::string& content) const {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return;
        for (std::size_t at = 0; at < content.size();) {
            const std::size_t piece = std::min<std::size_t>(97, content.size() - at);
            if (::write(fd, content.data() + at, piece) <= 0)
                break;
            at += piece;
        }
        ::close(fd);
    }
    void run() {
        for (unsigned round = 1; !stop_; ++round)
            writeWhole(versions_[round % 2]);
    }

    std::string path_;
    std::string versions_[2];
    std::atomic<bool> stop_{false};
    std::thread writer_;
};

enum class Output {
    Nothing,    ///< standard output stays empty
    ParseLines, ///< one or more parse-error lines
    AnyLines,   ///< parse-error lines or nothing
};

struct HostileCase {
    const char* name;
    /// Lays out what stands at "<dir>/m_products.xml"; the Stage lives while the case runs.
    std::function<std::unique_ptr<Stage>(const std::string& dir)> prepare;
    std::int32_t minStates;
    std::int32_t maxStates;
    std::vector<Lookup> lookups;
    Output output;
    std::chrono::milliseconds bound;
    long memoryBoundMb; ///< peak resident growth allowed, without sanitizers
    int reads = 1;      ///< composites created, each reading the file once
    /// A check across the lookups of one reading, when the lookups alone cannot tell.
    std::function<bool(const Reading&)> sane = nullptr;
    /// What each reading's one level-1 message says after the file's name; null for none.
    const char* loadFailure = nullptr;
};

std::unique_ptr<Stage> writeFile(const std::string& dir, const std::string& content) {
    Hostile::writeMappingFile(dir, content);
    return std::make_unique<Stage>();
}

std::vector<HostileCase> hostileCases() {
    const std::string good = answer("A", 1) + answer("B", 2);
    const std::vector<Lookup> goodLookups = {{"A", {1}}, {"B", {2}}};
    const std::vector<Lookup> none = {{"A", {0}}};
    std::vector<HostileCase> cases;
    cases.push_back({"mapping path is a directory",
                     [](const std::string& dir) {
                         ::mkdir((dir + "/m_products.xml").c_str(), 0700);
                         return std::make_unique<Stage>();
                     },
                     1, 1, none, Output::Nothing, 2s, 64});
    cases.push_back({"mapping path is a FIFO",
                     [](const std::string& dir) {
                         return std::make_unique<FifoStage>(dir + "/m_products.xml");
                     },
                     1, 1, none, Output::Nothing, 2s, 64});
    cases.push_back({"mapping path is a character device",
                     [](const std::string& dir) {
                         ::symlink("/dev/zero", (dir + "/m_products.xml").c_str());
                         return std::make_unique<Stage>();
                     },
                     1, 1, none, Output::Nothing, 2s, 64});
    // An external entity is reported and read as empty, so the entries around it stay.
    cases.push_back({"FIFO named by an external general entity",
                     [good](const std::string& dir) -> std::unique_ptr<Stage> {
                         auto fifo = std::make_unique<FifoStage>(dir + "/pipe");
                         writeFile(dir, "<?xml version=\"1.0\"?>\n<!DOCTYPE product_evidence [\n"
                                        "<!ENTITY ext SYSTEM \"" +
                                            dir + "/pipe\">\n]>\n<product_evidence>\n" + good +
                                            "&ext;\n" + answer("C", 3) + "</product_evidence>\n");
                         return fifo;
                     },
                     4,
                     4,
                     {{"A", {1}}, {"C", {3}}},
                     Output::ParseLines,
                     5s,
                     64});
    cases.push_back({"FIFO named by an external parameter entity",
                     [good](const std::string& dir) -> std::unique_ptr<Stage> {
                         auto fifo = std::make_unique<FifoStage>(dir + "/pipe");
                         writeFile(dir, "<?xml version=\"1.0\"?>\n<!DOCTYPE product_evidence [\n"
                                        "<!ENTITY % ext SYSTEM \"" +
                                            dir + "/pipe\">\n%ext;\n]>\n" + "<product_evidence>\n" +
                                            good + "</product_evidence>\n");
                         return fifo;
                     },
                     3, 3, goodLookups, Output::ParseLines, 5s, 64});
    cases.push_back({"FIFO named as the external DTD",
                     [good](const std::string& dir) -> std::unique_ptr<Stage> {
                         auto fifo = std::make_unique<FifoStage>(dir + "/pipe");
                         writeFile(dir, "<?xml version=\"1.0\"?>\n<!DOCTYPE product_evidence "
                                        "SYSTEM \"" +
                                            dir + "/pipe\">\n<product_evidence>\n" + good +
                                            "</product_evidence>\n");
                         return fifo;
                     },
                     3, 3, goodLookups, Output::Nothing, 5s, 64});
    // The cases that the parser's limits stop (entity expansion, the memory budget, deep
    // nesting, a large file) run in processes of their own: HostileLimitsTest.cpp.
    cases.push_back({"random bytes",
                     [](const std::string& dir) {
                         std::mt19937 random(20240611);
                         std::string bytes(1 << 20, '\0');
                         for (char& byte : bytes)
                             byte = static_cast<char>(random());
                         return writeFile(dir, bytes);
                     },
                     1, 1, none, Output::ParseLines, 5s, 128});
    cases.push_back({"NUL byte mid-file",
                     [](const std::string& dir) {
                         return writeFile(dir, productFile(answer("A", 1) + std::string(1, '\0') +
                                                           answer("B", 2)));
                     },
                     2,
                     2,
                     {{"A", {1}}, {"B", {0}}},
                     Output::ParseLines,
                     2s,
                     64});
    // The sequence is cut by the file's end, so the entries before it stay.
    cases.push_back({"truncated multi-byte UTF-8",
                     [](const std::string& dir) {
                         return writeFile(dir, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                               "<product_evidence>\n" +
                                                   answer("A", 1) +
                                                   "<answer product_class=\"Caf\xc3");
                     },
                     2,
                     2,
                     {{"A", {1}}},
                     Output::ParseLines,
                     2s,
                     64});
    // "<?xml" in UTF-16 tells the parser the encoding; without it the zero bytes are an error.
    cases.push_back({"UTF-16 without BOM, with an XML declaration",
                     [good](const std::string& dir) {
                         return writeFile(
                             dir, TestSupport::utf16FileBytes(
                                      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
                                      u"<product_evidence>" +
                                          Norvik::Text::toUtf16(good) + u"</product_evidence>",
                                      TestSupport::ByteOrder::LittleEndian, /*withBom=*/false));
                     },
                     3, 3, goodLookups, Output::Nothing, 2s, 64});
    cases.push_back({"UTF-16 without BOM or declaration",
                     [good](const std::string& dir) {
                         return writeFile(
                             dir, TestSupport::utf16FileBytes(
                                      u"<product_evidence>" + Norvik::Text::toUtf16(good) +
                                          u"</product_evidence>",
                                      TestSupport::ByteOrder::LittleEndian, /*withBom=*/false));
                     },
                     1, 1, none, Output::ParseLines, 2s, 64});
    // Whatever a reading catches (a whole version, a part of one, nothing), its entries all come
    // from one version and carry that version's states.
    HostileCase rewritten{"file rewritten while it is read",
                          [](const std::string& dir) {
                              return std::make_unique<RewriteStage>(dir + "/m_products.xml");
                          },
                          1,
                          41,
                          {{"A0", {0, 1}}, {"A9", {0, 10}}, {"B0", {0, 101}}, {"B39", {0, 140}}},
                          Output::AnyLines,
                          60s,
                          128,
                          3000};
    rewritten.sane = [](const Reading& reading) {
        const bool first = reading.found[0] != 0 || reading.found[1] != 0;
        const bool second = reading.found[2] != 0 || reading.found[3] != 0;
        const std::int32_t entries = reading.states - 1;
        return !(first && second) && (!first || entries <= 10);
    };
    cases.push_back(rewritten);
    return cases;
}

TEST(HostileFiles, ComeBackInTimeWithSaneTables) {
    Tshost::Support::PluginLibrary plugin(PLUGIN_PATH);
    const bool sanitized = Reliability::sanitized();
    for (const HostileCase& row : hostileCases()) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir dir;
        std::unique_ptr<Stage> stage = row.prepare(dir.path());
        TestSupport::LogCapture log;
        const long residentBefore = Reliability::residentKb();
        const bool peakKnown = Reliability::resetPeak();

        std::vector<Reading> readings;
        std::string out;
        const auto start = std::chrono::steady_clock::now();
        {
            Tshost::Support::StdoutRedirect capture;
            auto reading = std::async(std::launch::async, [&] {
                std::vector<Reading> all;
                for (int i = 0; i < row.reads; ++i)
                    all.push_back(readOnce(plugin, dir.path(), row.lookups));
                return all;
            });
            if (reading.wait_for(row.bound) != std::future_status::ready)
                stage->unblock();
            readings = reading.get();
            out = capture.stop();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long peakKb = Reliability::peakResidentKb() - residentBefore;
        stage.reset();

        EXPECT_LE(seconds, std::chrono::duration<double>(row.bound).count());
        if (peakKnown && !sanitized) {
            EXPECT_LE(peakKb / 1024, row.memoryBoundMb);
        }
        for (const Reading& reading : readings) {
            EXPECT_GE(reading.states, row.minStates);
            EXPECT_LE(reading.states, row.maxStates);
            ASSERT_EQ(reading.found.size(), row.lookups.size());
            if (row.sane) {
                EXPECT_TRUE(row.sane(reading)) << reading.states << " states";
            }
            for (std::size_t i = 0; i < row.lookups.size(); ++i) {
                const auto& allowed = row.lookups[i].allowed;
                EXPECT_NE(std::find(allowed.begin(), allowed.end(), reading.found[i]),
                          allowed.end())
                    << row.lookups[i].productClass << " answered " << reading.found[i];
            }
        }
        switch (row.output) {
        case Output::Nothing:
            EXPECT_EQ(out, "");
            break;
        case Output::ParseLines:
            EXPECT_FALSE(out.empty());
            EXPECT_TRUE(allParseLines(out)) << out.substr(0, 2000);
            break;
        case Output::AnyLines:
            EXPECT_TRUE(allParseLines(out)) << out.substr(0, 2000);
            break;
        }
        if (row.loadFailure == nullptr) {
            EXPECT_EQ(log.entries(), std::vector<TestSupport::LogEntry>{});
        } else {
            ASSERT_EQ(log.entries().size(), readings.size());
            const std::string opening =
                "Error loading '" + dir.path() + "/m_products.xml" + row.loadFailure;
            for (const TestSupport::LogEntry& entry : log.entries()) {
                EXPECT_EQ(entry.level, 1);
                EXPECT_EQ(entry.text.rfind(opening, 0), 0u) << entry.text;
            }
        }
        std::set<std::int32_t> sizes;
        for (const Reading& reading : readings)
            sizes.insert(reading.states);
        std::printf(
            "hostile case: %-58s %8.3f s  peak %+7.1f MiB  (%d reading%s, %zu table size%s)\n",
            row.name, seconds, peakKnown ? static_cast<double>(peakKb) / 1024 : -1.0, row.reads,
            row.reads == 1 ? "" : "s", sizes.size(), sizes.size() == 1 ? "" : "s");
    }
}

} // namespace
