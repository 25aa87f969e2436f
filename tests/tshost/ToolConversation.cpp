/*
 * Runs a child process and talks to it while it lives, once with Windows handles and once with
 * Unix descriptors. The constructor makes three pipes, starts the child and then one reader thread
 * for each output stream. Each thread runs pump, which appends what arrives to its entry of
 * streams_ under mutex_ and signals changed_; read and readUntil wait for that signal through
 * waitFor and cut their bytes off the front. The destructor needs its order: input closed, child
 * ended, threads joined, handles closed.
 */
#include "ToolConversation.h"

#include <functional>
#include <stdexcept>

#if defined(_WIN32)
#include "common/StringFunctions.h"
#include "common/WindowsApi.h"
#include "support/windows/CommandLineText.h"
#else
#include "support/unix/ArgumentVector.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace ToolTest {

#if defined(_WIN32)

struct ToolConversation::Handles {
    HANDLE input = nullptr;
    HANDLE outputs[2] = {nullptr, nullptr};
    HANDLE process = nullptr;
};

namespace {

void closeHandle(HANDLE& handle) {
    if (handle != nullptr)
        CloseHandle(handle);
    handle = nullptr;
}

// A pipe whose one end the child inherits: the reading end when `childReads`.
void makePipe(HANDLE& read, HANDLE& write, bool childReads) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inherit, 0))
        throw std::runtime_error("CreatePipe failed");
    // Both ends are created inheritable, so the parent's end is taken back here. A child holding
    // the writing end of its own input would not see that input end after closeInput.
    SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
}

} // namespace

ToolConversation::ToolConversation(const std::vector<std::string>& arguments,
                                   const ToolOptions& options)
    : handles_(new Handles) {
    const std::string program = options.program.empty() ? toolPath() : options.program;
    std::wstring commandLine = Tshost::Support::commandLineText(program, arguments);
    const std::wstring folder = Norvik::Text::toWide(Norvik::Text::toUtf16(options.workDirectory));
    HANDLE childInput = nullptr;
    HANDLE childOutputs[2] = {nullptr, nullptr};
    makePipe(childInput, handles_->input, true);
    for (int i = 0; i < 2; ++i)
        makePipe(handles_->outputs[i], childOutputs[i], false);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutputs[0];
    startup.hStdError = childOutputs[1];
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                       nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    // The child has its own copies now. While the parent still held the writing ends, ReadFile in
    // pump would not report the end of the streams.
    closeHandle(childInput);
    closeHandle(childOutputs[0]);
    closeHandle(childOutputs[1]);
    if (!started)
        throw std::runtime_error("cannot start " + program);
    CloseHandle(process.hThread);
    handles_->process = process.hProcess;
    // Started last, because pump reads handles_->outputs without a lock and needs them set before
    // it runs.
    for (int i = 0; i < 2; ++i)
        readers_[i] = std::thread([this, i] { pump(i); });
}

void ToolConversation::pump(int which) {
    char buffer[65536];
    DWORD got = 0;
    // Blocks outside the lock, so that read and errorText can go on meanwhile. It fails once the
    // last writing end is closed.
    while (ReadFile(handles_->outputs[which], buffer, sizeof buffer, &got, nullptr) && got > 0) {
        const std::lock_guard<std::mutex> lock(mutex_);
        streams_[which].bytes.append(buffer, got);
        changed_.notify_all();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set after the last append and under the same lock, so whoever sees ended also sees all the
    // bytes.
    streams_[which].ended = true;
    changed_.notify_all();
}

bool ToolConversation::write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (handles_->input == nullptr ||
            !WriteFile(handles_->input, bytes.data() + done,
                       static_cast<DWORD>(bytes.size() - done), &written, nullptr))
            return false;
        done += written;
    }
    return true;
}

void ToolConversation::closeInput() {
    closeHandle(handles_->input);
}

std::optional<int> ToolConversation::wait(std::chrono::milliseconds limit) {
    if (status_)
        return status_;
    if (WaitForSingleObject(handles_->process, static_cast<DWORD>(limit.count())) !=
        WAIT_OBJECT_0) {
        // Time is up. The second wait lets the termination take effect before the caller goes on;
        // status_ stays empty here, as the code 1 is ours.
        TerminateProcess(handles_->process, 1);
        WaitForSingleObject(handles_->process, INFINITE);
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(handles_->process, &code);
    status_ = static_cast<int>(code);
    return status_;
}

ToolConversation::~ToolConversation() {
    // The end of input lets a child that reads to its end finish by itself; after 10 seconds wait
    // ends it. With the child gone its writing ends are closed, so pump stops and join returns.
    // The handles pump reads from are closed after that.
    closeInput();
    wait(std::chrono::milliseconds(10000));
    for (std::thread& reader : readers_) {
        if (reader.joinable())
            reader.join();
    }
    for (HANDLE& output : handles_->outputs)
        closeHandle(output);
    closeHandle(handles_->process);
    delete handles_;
}

#else

struct ToolConversation::Handles {
    int input = -1;
    int outputs[2] = {-1, -1};
    pid_t child = -1;
};

namespace {

void closeIfOpen(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

ToolConversation::ToolConversation(const std::vector<std::string>& arguments,
                                   const ToolOptions& options)
    : handles_(new Handles) {
    const std::string program = options.program.empty() ? toolPath() : options.program;
    int inPipe[2];
    int outPipe[2];
    int errPipe[2];
    if (::pipe(inPipe) != 0 || ::pipe(outPipe) != 0 || ::pipe(errPipe) != 0)
        throw std::runtime_error("pipe failed");
    const Tshost::Support::ArgumentVector argv(program, arguments);
    // A write to a child that has gone fails with EPIPE instead of ending the test.
    ::signal(SIGPIPE, SIG_IGN);
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(inPipe[0], STDIN_FILENO);
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        // dup2 made the copies the program uses. A leftover inPipe[1] in the child would hold its
        // own input open, and it would wait for an end that does not come.
        for (const int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            ::close(fd);
        ::signal(SIGPIPE, SIG_DFL);
        // _exit leaves out the exit handlers and stdio buffers copied from the test. The codes 126
        // and 127 come back through wait, so a failed start shows as an exit status and not as an
        // exception.
        if (!options.workDirectory.empty() && ::chdir(options.workDirectory.c_str()) != 0)
            ::_exit(126);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    handles_->child = child;
    handles_->input = inPipe[1];
    handles_->outputs[0] = outPipe[0];
    handles_->outputs[1] = errPipe[0];
    for (int i = 0; i < 2; ++i)
        readers_[i] = std::thread([this, i] { pump(i); });
}

void ToolConversation::pump(int which) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(handles_->outputs[which], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const std::lock_guard<std::mutex> lock(mutex_);
        streams_[which].bytes.append(buffer, static_cast<std::size_t>(got));
        changed_.notify_all();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    streams_[which].ended = true;
    changed_.notify_all();
}

bool ToolConversation::write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (handles_->input < 0)
            return false;
        // A signal can cut the call short: if it takes 65536 of 100000 bytes, done becomes 65536
        // and the next call starts there. It blocks while the pipe is full.
        const ssize_t written = ::write(handles_->input, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

void ToolConversation::closeInput() {
    closeIfOpen(handles_->input);
}

std::optional<int> ToolConversation::wait(std::chrono::milliseconds limit) {
    if (status_)
        return status_;
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        // Asked every 5 ms, as waitpid takes no time limit. The clock is read afterwards, so a
        // limit of 0 still notices a child that has already ended.
        const pid_t done = ::waitpid(handles_->child, &status, WNOHANG);
        if (done == handles_->child)
            break;
        // A child that an earlier wait killed and collected can't be waited for again, so the
        // answer is once more nothing.
        if (done < 0 && errno != EINTR)
            return std::nullopt;
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(handles_->child, SIGKILL);
            while (::waitpid(handles_->child, &status, 0) < 0 && errno == EINTR) {
            }
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal has no exit code and is reported as -1.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
}

ToolConversation::~ToolConversation() {
    closeInput();
    wait(std::chrono::milliseconds(10000));
    for (std::thread& reader : readers_) {
        if (reader.joinable())
            reader.join();
    }
    for (int& output : handles_->outputs)
        closeIfOpen(output);
    delete handles_;
}

#endif

bool ToolConversation::waitFor(std::chrono::milliseconds limit,
                               const std::function<bool()>& ready) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The end of standard output also ends the wait, as no more bytes can come. ready is asked
    // once more after it: an answer that arrived complete just before the end still counts, an
    // incomplete one does not.
    return changed_.wait_for(lock, limit, [&] { return ready() || streams_[0].ended; }) && ready();
}

std::optional<std::string> ToolConversation::read(std::size_t count,
                                                  std::chrono::milliseconds limit) {
    if (!waitFor(limit, [&] { return streams_[0].bytes.size() >= count; }))
        return std::nullopt;
    // waitFor has let go of the lock, but pump adds bytes at the back, so the first `count` are
    // still there. This holds while one thread at a time reads.
    const std::lock_guard<std::mutex> lock(mutex_);
    std::string taken = streams_[0].bytes.substr(0, count);
    streams_[0].bytes.erase(0, count);
    return taken;
}

std::optional<std::string> ToolConversation::readUntil(const std::string& delimiter,
                                                       std::chrono::milliseconds limit) {
    if (!waitFor(limit, [&] { return streams_[0].bytes.find(delimiter) != std::string::npos; }))
        return std::nullopt;
    const std::lock_guard<std::mutex> lock(mutex_);
    // The delimiter is taken too. With "ab;cd" and ";" the find gives 2, end is 3, "ab;" is
    // returned and "cd" stays for the next call.
    const std::size_t end = streams_[0].bytes.find(delimiter) + delimiter.size();
    std::string taken = streams_[0].bytes.substr(0, end);
    streams_[0].bytes.erase(0, end);
    return taken;
}

std::string ToolConversation::errorText() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return streams_[1].bytes;
}

} // namespace ToolTest
