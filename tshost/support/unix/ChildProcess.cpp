#include "support/ChildProcess.h"

#include "support/InjectedStartFaults.h"
#include "support/unix/ArgumentVector.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Tshost::Support {
namespace {

using Clock = std::chrono::steady_clock;

// The errno value the next start fails with, when a test asked for one; 0 otherwise.
int takeInjectedError() {
    const std::optional<StartFault> fault = takeInjectedFault();
    if (!fault)
        return 0;
    return *fault == StartFault::WantOfResources ? EAGAIN : EACCES;
}

bool isWantOfResources(int error) {
    return error == EAGAIN || error == ENOMEM;
}

// What a child that cannot become the program sends back before it ends: the step that failed
// and its errno. The pipe it goes through closes on exec, so a child that became the program
// sends nothing, and any status it ends with is the program's own.
struct StartFailure {
    enum Step : int { None, StandardStreams, Execute };
    Step step = None;
    int error = 0;
};

// A child started, or why none was: `error` is the errno of the step that failed.
struct Started {
    pid_t pid = -1;
    int error = 0;
    std::string failure;
};

Started start(const std::string& program, const ArgumentVector& argv, int output,
              int injectedError) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return {-1, errno, "cannot make a pipe"};
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return {-1, error, "cannot start '" + program + "'"};
    }
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        StartFailure failure{StartFailure::Execute, injectedError};
        if (failure.error == 0) {
            const int empty = ::open("/dev/null", O_RDONLY);
            if (empty < 0 || ::dup2(empty, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0) {
                failure = {StartFailure::StandardStreams, errno};
            } else {
                ::execv(program.c_str(), argv.data());
                failure = {StartFailure::Execute, errno};
            }
        }
        [[maybe_unused]] const ssize_t sent = ::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(report[1]);
    StartFailure failure;
    ssize_t got = 0;
    while ((got = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (got != static_cast<ssize_t>(sizeof failure) || failure.step == StartFailure::None)
        return {child, 0, ""};
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return {-1, failure.error,
            failure.step == StartFailure::Execute
                ? "cannot start '" + program + "'"
                : "cannot give '" + program + "' its standard input and output"};
}

// Reads `fd` to its end, or until `deadline` when there is one; answers false when it passed.
// With `renew`, every read that gets output moves the deadline to `renew` after it.
bool readUntil(int fd, std::string& into, Clock::time_point* deadline,
               std::chrono::milliseconds renew) {
    char buffer[4096];
    for (;;) {
        int wait = -1;
        if (deadline != nullptr) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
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
        if (got <= 0)
            return true;
        into.append(buffer, static_cast<std::size_t>(got));
        if (deadline != nullptr && renew.count() > 0)
            *deadline = Clock::now() + renew;
    }
}

} // namespace

ChildRun runChild(const std::string& program, const std::vector<std::string>& arguments,
                  std::chrono::milliseconds limit, LimitFrom from) {
    ChildRun run;
    const Tshost::Support::ArgumentVector argv(program, arguments);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        run.description = std::string("cannot make a pipe: ") + std::strerror(errno);
        return run;
    }
    Started started;
    Clock::time_point begun;
    for (std::chrono::milliseconds pause = kFirstRestartPause;; pause *= 2) {
        ++run.starts;
        begun = Clock::now();
        started = start(program, argv, fds[1], takeInjectedError());
        if (started.pid >= 0 || !isWantOfResources(started.error) || run.starts == kStartAttempts)
            break;
        std::this_thread::sleep_for(pause);
    }
    ::close(fds[1]);
    if (started.pid < 0) {
        ::close(fds[0]);
        run.shortOfResources = isWantOfResources(started.error);
        run.description = started.failure + ": " + std::strerror(started.error);
        if (run.starts > 1)
            run.description += " (" + std::to_string(run.starts) + " starts tried)";
        return run;
    }
    const pid_t child = started.pid;
    Clock::time_point deadline = begun + limit;
    const bool ended =
        readUntil(fds[0], run.output, limit.count() > 0 ? &deadline : nullptr,
                  from == LimitFrom::LastOutput ? limit : std::chrono::milliseconds::zero());
    if (!ended)
        ::kill(child, SIGKILL);
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.seconds = Clock::now() - begun;
    run.peakMemoryBytes = static_cast<std::size_t>(usage.ru_maxrss) * 1024;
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
