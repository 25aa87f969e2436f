#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace Tshost::Support {

/// How a child process that runChild started came to its end.
struct ChildRun {
    enum class End {
        Exited,     ///< it returned or called exit; `code` is its status
        Crashed,    ///< a signal (POSIX) or an exception (Windows) ended it; `code` is that
        TimedOut,   ///< it ran past its time limit and was ended
        NotStarted, ///< it could not be started (nor made the program); `description` says why
    };
    End end = End::NotStarted;
    int code = 0;
    std::string output;      ///< what it wrote to its standard output
    std::string description; ///< how it ended, for a report: "the process crashed (signal 11, ...)"
    std::chrono::duration<double> seconds{0}; ///< from its start to its end
    std::size_t peakMemoryBytes = 0; ///< its largest resident set (working set); 0 when unknown
    int starts = 0; ///< the starts tried: more than one when a start failed for want of resources
    /// NotStarted for want of resources (memory, processes) at its last start: the machine's
    /// state, which a later start may not meet, and no fault of the program's.
    bool shortOfResources = false;
};

/// A start that fails for want of resources (EAGAIN or ENOMEM; on Windows too little memory,
/// quota or system resources) is tried again, up to this many starts in all, after a pause
/// that is kFirstRestartPause before the second start and doubles before each later one.
constexpr int kStartAttempts = 5;
constexpr std::chrono::milliseconds kFirstRestartPause{50};

/// What the time limit of runChild counts from.
enum class LimitFrom {
    Start,      ///< the child's start: the limit is how long it may run
    LastOutput, ///< what it wrote last: a child that reports each step may take as many as it has
};

/// Runs `program` (a UTF-8 file name) with `arguments`, its standard input empty, its standard
/// output read whole, its standard error ours; waits at most `limit` (no limit when it is zero)
/// from its start, or from its last output with LimitFrom::LastOutput, then ends it. Windows
/// takes the arguments as the C runtime splits a command line. A program that cannot be started
/// or executed is NotStarted, never Exited: its own exit status 126 or 127 is told apart from a
/// start that failed.
ChildRun runChild(const std::string& program, const std::vector<std::string>& arguments,
                  std::chrono::milliseconds limit, LimitFrom from = LimitFrom::Start);

/// How failStartsForTesting makes a start fail.
enum class StartFault {
    WantOfResources, ///< as EAGAIN (Windows: ERROR_NO_SYSTEM_RESOURCES), which is tried again
    Refused,         ///< as EACCES (Windows: ERROR_ACCESS_DENIED), which is not
};

/// For tests of what a caller makes of a child that cannot be started: the next `count` starts
/// of runChild fail with `fault` at the point where the system would refuse them (POSIX: in the
/// child, where it would execute the program); a negative `count` fails every start, 0 none.
/// Nothing but a test calls it.
void failStartsForTesting(int count, StartFault fault);

} // namespace Tshost::Support
