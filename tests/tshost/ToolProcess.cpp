/*
 * Starts a program with the given arguments and options, gives it its input, collects both output
 * streams to their ends and returns them with the exit code, all in one blocking call. On Windows
 * the input is a pipe fed by a thread, and each output stream is read on a thread of its own. On
 * Unix the input lies ready in a temporary file and one poll loop, drain, reads both streams. A
 * few helpers read and list the files a test looks at.
 */
#include "ToolProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#if defined(_WIN32)
#include "TestSupport.h"
#include "common/StringFunctions.h"

#include "common/WindowsApi.h"
#include "support/windows/CommandLineText.h"
#include <cwctype>
#include <map>
#include <thread>
#else
#include "support/unix/ArgumentVector.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace ToolTest {
namespace {

#if defined(_WIN32)

std::wstring wide(const std::string& utf8) {
    return Norvik::Text::toWide(Norvik::Text::toUtf16(utf8));
}

// Our environment with `overrides` on top, as CreateProcessW takes it; names compare without
// regard to case, as Windows compares them.
std::wstring environmentBlock(const std::vector<std::pair<std::string, std::string>>& overrides) {
    auto upper = [](std::wstring name) {
        for (wchar_t& c : name)
            c = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(c)));
        return name;
    };
    std::map<std::wstring, std::wstring> variables;
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
            const std::wstring text(entry);
            // The search starts at the second character, since Windows keeps entries whose names
            // begin with '=': "=C:=C:\work" has the name "=C:".
            const std::size_t equals = text.find(L'=', 1);
            if (equals != std::wstring::npos)
                variables[upper(text.substr(0, equals))] = text;
        }
        FreeEnvironmentStringsW(strings);
    }
    // An override replaces the whole entry: "Path" given here takes the place of an inherited
    // "PATH", and the child sees the new spelling.
    for (const auto& [name, value] : overrides)
        variables[upper(wide(name))] = wide(name) + L"=" + wide(value);
    std::wstring block;
    for (const auto& entry : variables)
        block += entry.second + L'\0';
    return block + L'\0';
}

// A pipe whose one end the child inherits.
struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    explicit Pipe(bool childReads) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!CreatePipe(&read, &write, &inherit, 0))
            throw std::runtime_error("CreatePipe failed");
        SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
    }
    ~Pipe() {
        close(read);
        close(write);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    static void close(HANDLE& handle) {
        if (handle != nullptr)
            CloseHandle(handle);
        handle = nullptr;
    }
};

void readAll(HANDLE from, std::string& into) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0)
        into.append(buffer, got);
}

#else

void closeIfOpen(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Reads both streams to their ends together, so that neither pipe can fill up and stall the
// child. A pseudo-terminal reports EIO once the child has closed its side: that is its end.
void drain(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 0;
    // poll skips a negative descriptor. With outputReaderGone outFd is -1, so open starts at 1 and
    // just the other stream is read.
    for (const pollfd& fd : fds)
        open += fd.fd >= 0 ? 1 : 0;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
            // revents can also hold POLLHUP or POLLERR, which are reported without being asked
            // for; the read then tells data from the end.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            ::close(fds[i].fd);
            fds[i].fd = -1;
            --open;
        }
    }
}

#endif

} // namespace

std::string toolPath() {
    return TSHOST_PATH;
}

std::string exampleDirectory() {
    return EXAMPLE_DIR;
}

#if defined(_WIN32)
// Applies the program, folder, environment and input from `options`; the output file, closed
// reader, size limit, umask and time limit are not looked at here.
ToolResult runTool(const std::vector<std::string>& arguments, const ToolOptions& options) {
    if (options.errorToTerminal)
        throw std::runtime_error("Windows has no pseudo-terminal to give the tool");
    const std::string program = options.program.empty() ? toolPath() : options.program;
    std::wstring commandLine = Tshost::Support::commandLineText(program, arguments);
    std::wstring environment = environmentBlock(options.environment);
    const std::wstring folder = wide(options.workDirectory);

    Pipe input(true);
    Pipe output(false);
    Pipe error(false);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.read;
    startup.hStdOutput = output.write;
    startup.hStdError = error.write;
    PROCESS_INFORMATION process{};
    // Under wine a start fails now and then with ERROR_INTERNAL_ERROR while many tests start
    // processes at once; starting the tool is not what a test checks, so that one is retried.
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                           CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                           folder.empty() ? nullptr : folder.c_str(), &startup, &process))
            break;
        const DWORD failure = GetLastError();
        // At most five tries with four pauses of 200 ms between them, 0.8 seconds in all; any
        // other error throws at once.
        if (failure != ERROR_INTERNAL_ERROR || attempt == 5)
            throw std::runtime_error("cannot start " + program + ": error " +
                                     std::to_string(failure));
        Sleep(200);
    }
    CloseHandle(process.hThread);
    // The parent must let go of the child's ends, or readAll would wait on after the child has
    // ended.
    Pipe::close(input.read);
    Pipe::close(output.write);
    Pipe::close(error.write);

    // Each stream on its own thread, so that no pipe fills up and stalls the child.
    ToolResult result;
    std::thread feeder([&] {
        DWORD written = 0;
        // The result is not looked at: a tool may end without reading its input, and the test
        // judges the run by its output. Closing the end afterwards gives the tool its end of
        // input.
        WriteFile(input.write, options.input.data(), static_cast<DWORD>(options.input.size()),
                  &written, nullptr);
        Pipe::close(input.write);
    });
    std::thread errors([&] { readAll(error.read, result.err); });
    readAll(output.read, result.out);
    errors.join();
    feeder.join();
    // The streams can end before the process does, and the exit code is final once it has ended.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    result.exitCode = static_cast<int>(code);
    return result;
}
#else
ToolResult runTool(const std::vector<std::string>& arguments, const ToolOptions& options) {
    const std::string program = options.program.empty() ? toolPath() : options.program;
    char inputName[] = "/tmp/tshost-test-input-XXXXXX";
    // The input goes into a file and not a pipe, so that no thread has to feed it. Its name is
    // removed at once; the storage lasts until the last descriptor is closed.
    const int inputFd = ::mkstemp(inputName);
    if (inputFd < 0)
        throw std::runtime_error("mkstemp failed");
    ::unlink(inputName);
    // The child shares this descriptor's offset, so without the seek back to 0 it would start at
    // the end and read nothing.
    if (::write(inputFd, options.input.data(), options.input.size()) !=
            static_cast<ssize_t>(options.input.size()) ||
        ::lseek(inputFd, 0, SEEK_SET) != 0)
        throw std::runtime_error("cannot write the child's input");

    int outPipe[2];
    int errPipe[2] = {-1, -1};
    if (::pipe(outPipe) != 0)
        throw std::runtime_error("pipe failed");
    if (options.errorToTerminal) {
        struct winsize size {};
        size.ws_row = 24;
        size.ws_col = options.terminalColumns;
        // Index 0 is the side the test reads and index 1 the child's, as with pipe, so the code
        // below needs no second case.
        if (::openpty(&errPipe[0], &errPipe[1], nullptr, nullptr, &size) != 0)
            throw std::runtime_error("openpty failed");
    } else if (::pipe(errPipe) != 0) {
        throw std::runtime_error("pipe failed");
    }

    const Tshost::Support::ArgumentVector argv(program, arguments);

    // Done before fork, so that neither process holds a reading end; closeIfOpen leaves -1 for
    // drain.
    if (options.outputReaderGone)
        closeIfOpen(outPipe[0]);
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(inputFd, STDIN_FILENO);
        if (!options.outputFile.empty()) {
            // Opened before the umask option is applied, so the mode of a new file follows the
            // test's own umask.
            const int fd = ::open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0)
                ::_exit(126);
            ::close(fd);
        } else {
            ::dup2(outPipe[1], STDOUT_FILENO);
        }
        // An ignored signal stays ignored across execv, so the tool meets the failed write itself;
        // SIGXFSZ below relies on the same.
        if (options.outputReaderGone)
            ::signal(SIGPIPE, SIG_IGN);
        if (options.fileSizeLimit != 0) {
            const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(126);
            ::signal(SIGXFSZ, SIG_IGN);
        }
        if (options.umask >= 0)
            ::umask(static_cast<mode_t>(options.umask));
        // The alarm outlasts execv. When its signal ends the tool, exitCode is -1.
        if (options.timeLimit != 0)
            ::alarm(options.timeLimit);
        ::dup2(errPipe[1], STDERR_FILENO);
        for (const int fd : {inputFd, outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            ::close(fd);
        // Set after fork, so the test's own environment stays as it is.
        for (const auto& [name, value] : options.environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        // Comes before execv, so a relative program path is looked up from the new folder.
        if (!options.workDirectory.empty() && ::chdir(options.workDirectory.c_str()) != 0)
            ::_exit(126);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(inputFd);
    closeIfOpen(outPipe[1]);
    closeIfOpen(errPipe[1]);

    ToolResult result;
    // Comes before the wait: a child with more output than a pipe holds would otherwise block in
    // its write and not end. drain closes both descriptors.
    drain(outPipe[0], errPipe[0], result.out, result.err);
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, where getrusage would mix in those of earlier runs.
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakMemory = static_cast<std::size_t>(usage.ru_maxrss) * 1024; // Linux counts KiB
    return result;
}
#endif

std::string readFile(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    // An empty file makes this insertion set failbit on content, but str() still gives the empty
    // string.
    content << in.rdbuf();
    return content.str();
}

bool fileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::u8path(path), error);
}

std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(folder)))
        names.push_back(entry.path().filename().u8string());
    // The iterator's order is unspecified. Sorting compares bytes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace ToolTest
