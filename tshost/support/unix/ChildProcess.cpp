/*
 * Runs a program as a child process with empty standard input, collects its standard output
 * through a pipe and reports how it ended, its run time and its peak memory. The parent reads
 * until the pipe ends or the time limit passes, kills the child in the latter case, and then reaps
 * it.
 */
#include "support/ChildProcess.h"

#include "support/unix/ArgumentVector.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Tshost::Support {
namespace {

using Clock = std::chrono::steady_clock;

// Reads `fd` to its end, or until `deadline` when there is one; answers false when it passed.
bool readUntil(int fd, std::string& into, const Clock::time_point* deadline) {
    char buffer[4096];
    for (;;) {
        // A timeout of -1 makes poll wait without limit.
        int wait = -1;
        if (deadline != nullptr) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
            // The time left is recomputed on each pass, so output or signals do not extend the
            // limit. It is cut to whole milliseconds: 0.4 ms left counts as passed.
            if (left.count() <= 0)
                return false;
            wait = static_cast<int>(left.count());
        }
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, wait);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled == 0)
            return false;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the pipe, reached once no process holds its write end; a read error
        // other than EINTR also ends the reading.
        if (got <= 0)
            return true;
        into.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace

ChildRun runChild(const std::string& program, const std::vector<std::string>& arguments,
                  std::chrono::milliseconds limit) {
    ChildRun run;
    // Built before the fork, because allocating memory is not async-signal-safe in the child.
    const Tshost::Support::ArgumentVector argv(program, arguments);

    int fds[2];
    // Close-on-exec keeps both pipe ends out of the new program; the copy that dup2 puts on
    // standard output does not inherit the flag and stays open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        run.description = std::string("cannot make a pipe: ") + std::strerror(errno);
        return run;
    }
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        run.description = std::string("cannot start a process: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int empty = ::open("/dev/null", O_RDONLY);
        // A failed set-up or exec reaches the parent as an ordinary exit, with status 126 or 127.
        if (empty < 0 || ::dup2(empty, STDIN_FILENO) < 0 || ::dup2(fds[1], STDOUT_FILENO) < 0)
            ::_exit(126);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    const Clock::time_point deadline = start + limit;
    // A limit of zero or less means no deadline.
    const bool ended = readUntil(fds[0], run.output, limit.count() > 0 ? &deadline : nullptr);
    if (!ended)
        ::kill(child, SIGKILL);
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    // Reaps the child, so no zombie remains, and fetches the resource usage of this one child.
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.seconds = Clock::now() - start;
    // Linux gives ru_maxrss in KiB: 2048 becomes 2097152 bytes.
    run.peakMemoryBytes = static_cast<std::size_t>(usage.ru_maxrss) * 1024;
    // Tested first, since a child killed at its limit would otherwise read as crashed by SIGKILL.
    if (!ended) {
        run.end = ChildRun::End::TimedOut;
        run.description = "the process took longer than its time limit and was ended";
    } else if (WIFSIGNALED(status)) {
        run.end = ChildRun::End::Crashed;
        run.code = WTERMSIG(status);
        run.description = "the process crashed (signal " + std::to_string(run.code) + ", " +
                          ::strsignal(run.code) + ")";
    } else {
        run.end = ChildRun::End::Exited;
        run.code = WEXITSTATUS(status);
        run.description = "the process ended with status " + std::to_string(run.code);
    }
    return run;
}

} // namespace Tshost::Support
