#include "ToolProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ToolTest {
namespace {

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
    for (const pollfd& fd : fds)
        open += fd.fd >= 0 ? 1 : 0;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < 2; ++i) {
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

} // namespace

std::string toolPath() {
    return TSHOST_PATH;
}

std::string exampleDirectory() {
    return EXAMPLE_DIR;
}

ToolResult runTool(const std::vector<std::string>& arguments, const ToolOptions& options) {
    const std::string program = options.program.empty() ? toolPath() : options.program;
    char inputName[] = "/tmp/tshost-test-input-XXXXXX";
    const int inputFd = ::mkstemp(inputName);
    if (inputFd < 0)
        throw std::runtime_error("mkstemp failed");
    ::unlink(inputName);
    if (::write(inputFd, options.input.data(), options.input.size()) !=
            static_cast<ssize_t>(options.input.size()) ||
        ::lseek(inputFd, 0, SEEK_SET) != 0)
        throw std::runtime_error("cannot write the child's input");

    int outPipe[2];
    int errPipe[2] = {-1, -1};
    if (::pipe(outPipe) != 0)
        throw std::runtime_error("pipe failed");
    if (options.errorToTerminal) {
        if (::openpty(&errPipe[0], &errPipe[1], nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
    } else if (::pipe(errPipe) != 0) {
        throw std::runtime_error("pipe failed");
    }

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> rawArgv;
    for (std::string& argument : argv)
        rawArgv.push_back(argument.data());
    rawArgv.push_back(nullptr);

    if (options.outputReaderGone)
        closeIfOpen(outPipe[0]);
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(inputFd, STDIN_FILENO);
        if (!options.outputFile.empty()) {
            const int fd = ::open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0)
                ::_exit(126);
            ::close(fd);
        } else {
            ::dup2(outPipe[1], STDOUT_FILENO);
        }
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
        if (options.timeLimit != 0)
            ::alarm(options.timeLimit);
        ::dup2(errPipe[1], STDERR_FILENO);
        for (const int fd : {inputFd, outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            ::close(fd);
        for (const auto& [name, value] : options.environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        if (!options.workDirectory.empty() && ::chdir(options.workDirectory.c_str()) != 0)
            ::_exit(126);
        ::execv(program.c_str(), rawArgv.data());
        ::_exit(127);
    }
    ::close(inputFd);
    closeIfOpen(outPipe[1]);
    closeIfOpen(errPipe[1]);

    ToolResult result;
    drain(outPipe[0], errPipe[0], result.out, result.err);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool fileExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace ToolTest
