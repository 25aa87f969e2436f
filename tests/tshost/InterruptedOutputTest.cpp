// `tshost batch -o` stopped by a signal while it writes: the earlier output stays as it was,
// nothing of the new one is left beside it, and the tool ends by that signal.

#include "ToolProcess.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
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

TEST(InterruptedOutput, LeavesTheEarlierFileAndNoTemporaryFile) {
    TestSupport::TempDir folder;
    // Long enough that the tool is still writing when the signal comes.
    std::string cases = "ProductClass,EventId,EventData\n";
    for (int i = 0; i < 1000000; ++i)
        cases += "LX-200,1001,\"tray=1,EC=J01,page=3\"\n";
    folder.write("cases.csv", cases);
    const std::string model = ToolTest::exampleDirectory() + "/printer.net";

    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        folder.write("out.csv", "earlier result\n");
        const std::string tool = ToolTest::toolPath();
        const std::string output = folder.file("out.csv");
        const std::string casesFile = folder.file("cases.csv");
        std::vector<const char*> argv{
            tool.c_str(), "batch", model.c_str(), casesFile.c_str(), "-o", output.c_str(), nullptr};
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::execv(tool.c_str(), const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        // Signalled once rows are being written, so that the temporary file holds some.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (temporaryOutputSize(folder.path()) <= 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        const bool writing = temporaryOutputSize(folder.path()) > 0;
        ::kill(child, signal);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ASSERT_TRUE(writing) << "the tool wrote nothing within 30 s";
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(ToolTest::listFolder(folder.path()),
                  (std::vector<std::string>{"cases.csv", "out.csv"}));
        EXPECT_EQ(ToolTest::readFile(output), "earlier result\n");
    }
}

} // namespace
