// Windows' names that are no files: `NUL` and a named pipe are written through, as a device and a
// FIFO are on POSIX; a regular file and a new name are replaced by a renamed temporary file.

#include "TestSupport.h"
#include "ToolProcess.h"

#include "common/WindowsApi.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ToolTest::runTool;

const std::string kModel = ToolTest::exampleDirectory() + "/printer.net";
const std::string kCases = ToolTest::exampleDirectory() + "/cases.csv";

// The server end of a named pipe, read to its end on a thread of its own. Should the tool never
// connect, a client of our own ends the wait.
class PipeReader {
public:
    explicit PipeReader(const std::wstring& name)
        : name_(name),
          pipe_(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                 0, 1 << 16, 0, nullptr)) {
        if (pipe_ == INVALID_HANDLE_VALUE)
            return;
        thread_ = std::thread([this] {
            const bool connected =
                ConnectNamedPipe(pipe_, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
            char buffer[4096];
            DWORD got = 0;
            while (connected && ReadFile(pipe_, buffer, sizeof buffer, &got, nullptr) && got > 0)
                text_.append(buffer, got);
        });
    }
    ~PipeReader() {
        finish();
        if (pipe_ != INVALID_HANDLE_VALUE)
            CloseHandle(pipe_);
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    bool opened() const { return pipe_ != INVALID_HANDLE_VALUE; }
    /// What was read, once the tool has ended.
    const std::string& text() {
        finish();
        return text_;
    }

private:
    void finish() {
        if (!thread_.joinable())
            return;
        HANDLE client = CreateFileW(name_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (client != INVALID_HANDLE_VALUE)
            CloseHandle(client);
        thread_.join();
    }

    std::wstring name_;
    HANDLE pipe_;
    std::string text_;
    std::thread thread_;
};

TEST(WindowsOutputTarget, NulAndAPipeAreWrittenThroughAndFilesReplaced) {
    TestSupport::TempDir fresh;
    const auto reference = runTool({"batch", kModel, kCases, "-o", fresh.file("out.csv")});
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    const std::string output = ToolTest::readFile(fresh.file("out.csv"));
    ASSERT_FALSE(output.empty());

    const std::string pipeName =
        "\\\\.\\pipe\\tshost-output-test-" + std::to_string(GetCurrentProcessId());
    const struct {
        const char* name;
        std::function<void(TestSupport::TempDir&)> make;
        std::string output; ///< the name given to the tool
        std::string holder; ///< the file that holds the output afterwards, when one does
        bool pipe;          ///< `output` is a pipe read by the test
    } rows[] = {
        {"regular file", [](TestSupport::TempDir& folder) { folder.write("out.csv", "earlier\n"); },
         "out.csv", "out.csv", false},
        {"new name", [](TestSupport::TempDir&) {}, "out.csv", "out.csv", false},
        {"NUL", [](TestSupport::TempDir&) {}, "NUL", "", false},
        {"named pipe", [](TestSupport::TempDir&) {}, pipeName, "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir folder;
        row.make(folder);
        std::unique_ptr<PipeReader> reader;
        if (row.pipe) {
            reader =
                std::make_unique<PipeReader>(std::wstring(row.output.begin(), row.output.end()));
            ASSERT_TRUE(reader->opened());
        }
        ToolTest::ToolOptions options;
        options.workDirectory = folder.path();
        const auto result = runTool({"batch", kModel, kCases, "-o", row.output}, options);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> files;
        if (!row.holder.empty()) {
            EXPECT_EQ(ToolTest::readFile(folder.file(row.holder)), output);
            files.push_back(row.holder);
        }
        if (reader) {
            EXPECT_EQ(reader->text(), output);
        }
        EXPECT_EQ(ToolTest::listFolder(folder.path()), files) << "nothing made beside it";
    }
}

} // namespace
