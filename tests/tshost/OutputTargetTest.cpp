// Every file the tool writes (batch's CSV, the JUnit report, check's baseline), named by what a
// user names: only a regular file or a new name is replaced by a renamed temporary file; a link
// keeps being a link, a dangling one is refused, and a device, a FIFO or standard output (through
// a link such as /dev/stdout) is written through and stays what it was.

#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The output with the times a JUnit report holds blanked, since two runs never take the same.
std::string withoutTimes(std::string text) {
    for (const std::string attribute : {" time=\"", " timestamp=\""}) {
        for (std::size_t at = text.find(attribute); at != std::string::npos;
             at = text.find(attribute, at + attribute.size())) {
            const std::size_t value = at + attribute.size();
            const std::size_t end = text.find('"', value);
            if (end == std::string::npos)
                break;
            text.erase(value, end - value);
        }
    }
    return text;
}

using ToolTest::runTool;

const std::string kModel = ToolTest::exampleDirectory() + "/printer.net";
const std::string kBrokenModel = ToolTest::exampleDirectory() + "/../broken/broken.net";
const std::string kCases = ToolTest::exampleDirectory() + "/cases.csv";

// What a path names, without following it.
struct Entry {
    std::string kind;    ///< "regular", "link", "fifo", "character device", "missing", "other"
    std::string link;    ///< for a link, where it points
    std::string content; ///< for a regular file
    ino_t inode = 0;
    dev_t device = 0; ///< for a device, its number
};

Entry look(const std::string& path) {
    Entry entry;
    struct stat own {};
    if (::lstat(path.c_str(), &own) != 0) {
        entry.kind = errno == ENOENT ? "missing" : "unreadable";
        return entry;
    }
    entry.inode = own.st_ino;
    if (S_ISLNK(own.st_mode)) {
        entry.kind = "link";
        char buffer[4096];
        const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
        entry.link = std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
    } else if (S_ISREG(own.st_mode)) {
        entry.kind = "regular";
        entry.content = ToolTest::readFile(path);
    } else if (S_ISFIFO(own.st_mode)) {
        entry.kind = "fifo";
    } else if (S_ISSOCK(own.st_mode)) {
        entry.kind = "socket";
    } else if (S_ISCHR(own.st_mode)) {
        entry.kind = "character device";
        entry.device = own.st_rdev;
    } else {
        entry.kind = "other";
    }
    return entry;
}

// A command that writes one file, named by `output`.
struct Command {
    const char* name;
    std::function<std::vector<std::string>(const std::string& output)> arguments;
};

// Reads a FIFO to its end on a thread of its own, as a reader at the other end of a pipe does.
// It holds a writing end of its own until `text`, so that it neither sees the end before the
// tool opens the FIFO nor waits forever for a tool that never does.
class FifoReader {
public:
    explicit FifoReader(const std::string& path)
        : read_(::open(path.c_str(), O_RDONLY | O_NONBLOCK)),
          write_(::open(path.c_str(), O_WRONLY | O_NONBLOCK)) {
        if (read_ < 0 || write_ < 0)
            return;
        ::fcntl(read_, F_SETFL, ::fcntl(read_, F_GETFL) & ~O_NONBLOCK);
        thread_ = std::thread([this] {
            char buffer[4096];
            for (ssize_t got; (got = ::read(read_, buffer, sizeof buffer)) > 0;)
                text_.append(buffer, static_cast<std::size_t>(got));
        });
    }
    ~FifoReader() {
        finish();
        if (read_ >= 0)
            ::close(read_);
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    bool opened() const { return read_ >= 0 && write_ >= 0; }
    /// What was read, once the tool has ended.
    const std::string& text() {
        finish();
        return text_;
    }

private:
    void finish() {
        if (write_ >= 0)
            ::close(write_);
        write_ = -1;
        if (thread_.joinable())
            thread_.join();
    }

    int read_;
    int write_;
    std::string text_;
    std::thread thread_;
};

TEST(OutputTarget, EachKindOfTargetIsWhatItWasAndHoldsTheOutput) {
    TestSupport::TempDir recorded;
    const std::string cases = recorded.file("recorded.csv");
    ASSERT_EQ(runTool({"batch", kModel, kCases, "-o", cases}).exitCode, 0);
    const Command commands[] = {
        {"batch -o",
         [](const std::string& output) {
             return std::vector<std::string>{"batch", kModel, kCases, "-o", output};
         }},
        {"batch --junit",
         [&cases](const std::string& output) {
             return std::vector<std::string>{"batch", kModel, cases, "--expect", "--junit", output};
         }},
        {"check --write-baseline",
         [](const std::string& output) {
             return std::vector<std::string>{"check", kBrokenModel, "--write-baseline", output};
         }},
    };

    struct Row {
        const char* name;
        std::function<void(TestSupport::TempDir&)> make; ///< in the folder the tool runs in
        std::string output;                              ///< the name given to the tool
        bool stdoutToFile;  ///< the tool's standard output goes to "stdout.txt"
        std::string kind;   ///< what `output` is afterwards; empty: not looked at
        std::string link;   ///< where it points afterwards, for a link
        dev_t device;       ///< its number afterwards, for a device
        std::string holder; ///< the regular file that holds the output, when one does
        std::string error;  ///< on standard error; empty: the command succeeds
    };
    const auto nothing = [](TestSupport::TempDir&) {};
    const auto standardOutputLink = [](TestSupport::TempDir& folder) {
        ASSERT_EQ(::symlink("/proc/self/fd/1", folder.file("run/stdout").c_str()), 0);
    };
    std::vector<Row> rows = {
        {"regular file",
         [](TestSupport::TempDir& folder) { folder.write("run/out.txt", "earlier\n"); }, "out.txt",
         false, "regular", "", 0, "run/out.txt", ""},
        {"new name", nothing, "out.txt", false, "regular", "", 0, "run/out.txt", ""},
        {"link to a regular file in another folder",
         [](TestSupport::TempDir& folder) {
             folder.write("other/target.txt", "earlier\n");
             ASSERT_EQ(::symlink("../other/target.txt", folder.file("run/out.txt").c_str()), 0);
         },
         "out.txt", false, "link", "../other/target.txt", 0, "other/target.txt", ""},
        {"dangling link",
         [](TestSupport::TempDir& folder) {
             ASSERT_EQ(::symlink("../gone/target.txt", folder.file("run/out.txt").c_str()), 0);
         },
         "out.txt", false, "link", "../gone/target.txt", 0, "",
         "tshost: cannot write 'out.txt': it is a symbolic link that points nowhere "
         "('../gone/target.txt' does not exist)\n"},
        {"FIFO with a reader",
         [](TestSupport::TempDir& folder) {
             ASSERT_EQ(::mkfifo(folder.file("run/out.txt").c_str(), 0600), 0);
         },
         "out.txt", false, "fifo", "", 0, "", ""},
        // What /dev/stdout is, made in the test's folder: a fault that replaced the link would
        // otherwise replace the machine's own.
        {"link to standard output, a pipe", standardOutputLink, "stdout", false, "link",
         "/proc/self/fd/1", 0, "", ""},
        {"link to standard output, a regular file that stays the same file",
         [&standardOutputLink](TestSupport::TempDir& folder) {
             standardOutputLink(folder);
             folder.write("run/stdout.txt", "");
         },
         "stdout", true, "link", "/proc/self/fd/1", 0, "run/stdout.txt", ""},
    };
    // A socket cannot be opened as a file is, so it cannot be written at all; it stays.
    rows.push_back(
        {"socket",
         [](TestSupport::TempDir& folder) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(fd, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const std::string path = folder.file("run/out.txt");
             ASSERT_LT(path.size(), sizeof address.sun_path);
             path.copy(address.sun_path, path.size());
             EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         },
         "out.txt", false, "socket", "", 0, "",
         "tshost: cannot write 'out.txt': No such device or address\n"});
    // Never the machine's own /dev: a node of the null device in the test's folder.
    if (::geteuid() == 0) {
        rows.push_back({"character device made with mknod",
                        [](TestSupport::TempDir& folder) {
                            ASSERT_EQ(::mknod(folder.file("run/out.txt").c_str(), S_IFCHR | 0600,
                                              ::makedev(1, 3)),
                                      0);
                        },
                        "out.txt", false, "character device", "", ::makedev(1, 3), "", ""});
    }
    for (const Command& command : commands) {
        // The output as the command writes it to a new name.
        TestSupport::TempDir fresh;
        const auto reference = runTool(command.arguments(fresh.file("out.txt")));
        ASSERT_NE(reference.exitCode, -1) << command.name << reference.err;
        const std::string output = withoutTimes(ToolTest::readFile(fresh.file("out.txt")));
        ASSERT_FALSE(output.empty()) << command.name;

        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(command.name) + ", " + row.name);
            TestSupport::TempDir folder;
            ASSERT_EQ(::mkdir(folder.file("run").c_str(), 0700), 0);
            ASSERT_EQ(::mkdir(folder.file("other").c_str(), 0700), 0);
            row.make(folder);
            const std::string target = "run/" + row.output;
            const Entry before = look(folder.file(row.holder.empty() ? target : row.holder));
            ToolTest::ToolOptions options;
            options.workDirectory = folder.file("run");
            if (row.stdoutToFile)
                options.outputFile = folder.file("run/stdout.txt");
            std::unique_ptr<FifoReader> reader;
            if (row.kind == "fifo")
                reader = std::make_unique<FifoReader>(folder.file(target));
            ASSERT_TRUE(!reader || reader->opened());

            const auto result = runTool(command.arguments(row.output), options);
            EXPECT_EQ(result.exitCode, row.error.empty() ? reference.exitCode : 1) << result.err;
            if (!row.error.empty()) {
                EXPECT_EQ(result.err, row.error);
            }
            if (!row.kind.empty()) {
                const Entry after = look(folder.file(target));
                EXPECT_EQ(after.kind, row.kind);
                EXPECT_EQ(after.link, row.link);
                EXPECT_EQ(after.device, row.device);
            }
            if (reader) {
                EXPECT_EQ(withoutTimes(reader->text()), output);
            } else if (row.output == "stdout" && !row.stdoutToFile) {
                EXPECT_EQ(withoutTimes(result.out).substr(0, output.size()), output);
            }
            if (!row.holder.empty()) {
                const Entry holder = look(folder.file(row.holder));
                EXPECT_EQ(holder.kind, "regular");
                EXPECT_EQ(withoutTimes(holder.content).substr(0, output.size()), output);
                if (row.stdoutToFile) {
                    EXPECT_EQ(holder.inode, before.inode) << "the shell's file, not a new one";
                }
            }
            // No temporary file is left in either folder.
            for (const char* name : {"run", "other"}) {
                for (const std::string& file : ToolTest::listFolder(folder.file(name)))
                    EXPECT_NE(file[0], '.') << name << "/" << file;
            }
        }
    }
}

} // namespace
