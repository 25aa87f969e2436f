// `tshost batch -o` stopped by a signal while it writes: the earlier output stays as it was,
// nothing of the new one is left beside it, and the tool ends by that signal; one written through
// (a FIFO) keeps what it got. A signal the tool was started with ignored (nohup) stays ignored.

#include "ToolProcess.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The size of the hidden temporary file beside out.csv, once there is one; -1 before.
long long temporaryOutputSize(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        std::error_code error;
        if (name.rfind(".out.csv.", 0) == 0) {
            const auto size = std::filesystem::file_size(entry.path(), error);
            return error ? 0 : static_cast<long long>(size);
        }
    }
    return -1;
}

constexpr int kRows = 1000000;

// Long enough that the tool is still writing when the signal comes.
void writeCases(const TestSupport::TempDir& folder) {
    std::string cases = "ProductClass,EventId,EventData\n";
    for (int i = 0; i < kRows; ++i)
        cases += "LX-200,1001,\"tray=1,EC=J01,page=3\"\n";
    folder.write("cases.csv", cases);
}

// Starts `tshost batch` on the folder's cases.csv with `-o output`, with `ignored` ignored as
// nohup leaves a signal.
pid_t startBatch(const TestSupport::TempDir& folder, const std::string& output, int ignored) {
    const std::string tool = ToolTest::toolPath();
    const std::string model = ToolTest::exampleDirectory() + "/printer.net";
    const std::string casesFile = folder.file("cases.csv");
    std::vector<const char*> argv{tool.c_str(), "batch",        model.c_str(), casesFile.c_str(),
                                  "-o",         output.c_str(), "--quiet",     nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        if (ignored != 0)
            ::signal(ignored, SIG_IGN);
        ::execv(tool.c_str(), const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    return child;
}

// Waits until the tool has written rows into the temporary file; false after 30 s.
bool writingBeside(const TestSupport::TempDir& folder) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (temporaryOutputSize(folder.path()) <= 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return temporaryOutputSize(folder.path()) > 0;
}

int waitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

TEST(InterruptedOutput, LeavesTheEarlierFileAndNoTemporaryFile) {
    TestSupport::TempDir folder;
    writeCases(folder);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        folder.write("out.csv", "earlier result\n");
        const std::string output = folder.file("out.csv");
        const pid_t child = startBatch(folder, output, 0);
        ASSERT_GE(child, 0);
        // Signalled once rows are being written, so that the temporary file holds some.
        const bool writing = writingBeside(folder);
        ::kill(child, signal);
        const int status = waitFor(child);
        ASSERT_TRUE(writing) << "the tool wrote nothing within 30 s";
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(ToolTest::listFolder(folder.path()),
                  (std::vector<std::string>{"cases.csv", "out.csv"}));
        EXPECT_EQ(ToolTest::readFile(output), "earlier result\n");
    }
}

// The tool keeps running through the signal and writes the whole output: `nohup tshost batch`
// outlives its terminal.
TEST(InterruptedOutput, ASignalIgnoredWhenTheToolStartsStaysIgnored) {
    TestSupport::TempDir folder;
    writeCases(folder);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        const std::string output = folder.file("out.csv");
        const pid_t child = startBatch(folder, output, signal);
        ASSERT_GE(child, 0);
        const bool writing = writingBeside(folder);
        ::kill(child, signal);
        const int status = waitFor(child);
        ASSERT_TRUE(writing) << "the tool wrote nothing within 30 s";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const std::string written = ToolTest::readFile(output);
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), kRows + 1);
        EXPECT_EQ(ToolTest::listFolder(folder.path()),
                  (std::vector<std::string>{"cases.csv", "out.csv"}));
        std::filesystem::remove(output);
    }
}

// Written through a FIFO, the rows that went out before the signal are the reader's: there is
// nothing to undo, and nothing is made beside the FIFO.
TEST(InterruptedOutput, WhatWasWrittenThroughIsKept) {
    TestSupport::TempDir folder;
    writeCases(folder);
    const std::string fifo = folder.file("out.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t child = startBatch(folder, fifo, 0);
    ASSERT_GE(child, 0);
    // A writing end of our own keeps the reading end from seeing an end before the tool opens
    // the FIFO; waits are bounded, should the tool never open it.
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const int keeper = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_GE(keeper, 0);
    std::string received;
    char buffer[1 << 16];
    const std::size_t enough = 1 << 20; // some rows, far from all of them
    pollfd readable{fd, POLLIN, 0};
    while (received.size() < enough && ::poll(&readable, 1, 30000) > 0) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            received.append(buffer, static_cast<std::size_t>(got));
    }
    ::kill(child, SIGINT);
    ::close(keeper);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    const int status = waitFor(child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_GE(received.size(), enough);
    const std::string header = "ProductClass,EventId,EventData,WHAT_PRODUCT,WHAT_EVENT,WHAT_EEC\n";
    EXPECT_EQ(received.rfind(header, 0), 0u);
    EXPECT_LT(std::count(received.begin(), received.end(), '\n'), kRows + 1);
    EXPECT_EQ(ToolTest::listFolder(folder.path()),
              (std::vector<std::string>{"cases.csv", "out.csv"}));
    struct stat after {};
    ASSERT_EQ(::lstat(fifo.c_str(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode));
}

} // namespace
