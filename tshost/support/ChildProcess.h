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
        NotStarted, ///< it could not be started; `description` says why
    };
    End end = End::NotStarted;
    int code = 0;
    std::string output;      ///< what it wrote to its standard output
    std::string description; ///< how it ended, for a report: "the process crashed (signal 11, ...)"
    std::chrono::duration<double> seconds{0}; ///< from its start to its end
    std::size_t peakMemoryBytes = 0; ///< its largest resident set (working set); 0 when unknown
};

/// Runs `program` (a UTF-8 file name) with `arguments`, its standard input empty, its standard
/// output read whole, its standard error ours; waits at most `limit` (no limit when it is zero),
/// then ends it. Windows takes the arguments as the C runtime splits a command line.
ChildRun runChild(const std::string& program, const std::vector<std::string>& arguments,
                  std::chrono::milliseconds limit);

} // namespace Tshost::Support
