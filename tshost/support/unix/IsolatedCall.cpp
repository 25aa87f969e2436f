/*
 * Runs a call in a forked copy of the process, so that a crash or an exception there becomes a
 * failed result instead of ending the caller. The child sends its text through a pipe and tells
 * the rest by its exit status; the parent reads to the end, reaps the child and combines both.
 */
#include "support/IsolatedCall.h"

#include <cstdio>
#include <iostream>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace Tshost::Support {

namespace {

void writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t done = ::write(fd, data, left);
        if (done < 0 && errno == EINTR)
            continue;
        // Gives up on an error other than EINTR.
        if (done <= 0)
            return;
        data += done;
        left -= static_cast<std::size_t>(done);
    }
}

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t done = ::read(fd, buffer, sizeof buffer);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(done));
    }
}

} // namespace

IsolatedResult runIsolated(const std::function<std::string()>& call) {
    // Nothing buffered may be written twice, once by each process.
    std::cout.flush();
    std::fflush(nullptr);
    int fds[2];
    if (::pipe(fds) != 0)
        return {true, call(), ""};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {true, call(), ""};
    }
    if (child == 0) {
        ::close(fds[0]);
        int status = 0;
        try {
            // "+" marks a text that came back whole.
            writeAll(fds[1], "+" + call());
        } catch (...) {
            // The call finishes before anything is written, so an exception from it leaves the
            // pipe empty.
            status = 3;
        }
        // Needed because _exit does not flush the stream buffers.
        std::cout.flush();
        std::fflush(nullptr);
        ::_exit(status);
    }
    ::close(fds[1]);
    // Read before waiting: a child whose text overfills the pipe blocks until someone reads, and
    // would never exit.
    const std::string text = readAll(fds[0]);
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The mark tells an empty answer, sent as "+", from a child that exited with 0 before
    // answering; the latter falls through to the last return.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !text.empty() && text[0] == '+')
        return {true, text.substr(1), ""};
    if (WIFSIGNALED(status))
        return {false, "",
                "the process crashed (signal " + std::to_string(WTERMSIG(status)) + ", " +
                    ::strsignal(WTERMSIG(status)) + ")"};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        return {false, "", "an exception left the check"};
    return {false, "", "the process ended with status " + std::to_string(WEXITSTATUS(status))};
}

} // namespace Tshost::Support
